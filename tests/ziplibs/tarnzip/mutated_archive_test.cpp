// Repair and delete over a few hundred damaged archives, each success judged by unzip: the
// writing fuzzer checks the same with our own reader, far faster, but only a peer shows that
// what we write is a zip archive to others too.
#include "zip_test_fixture.h"

#include <random>

namespace tarn_test {

namespace {

// One damage of a kind real files suffer or a hostile one builds: flipped bytes, a signature
// written where it does not belong, a cut end, a hole, a repeated stretch.
std::string mutate(std::string z, std::mt19937& rng)
{
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    static const std::string signatures[] = {std::string("PK\3\4", 4), std::string("PK\1\2", 4),
                                             std::string("PK\5\6", 4), std::string("PK\7\10", 4)};
    for (unsigned rounds = 1 + rng() % 3; rounds > 0 && !z.empty(); --rounds) {
        switch (rng() % 5) {
        case 0:
            for (unsigned n = 1 + rng() % 8; n > 0; --n)
                z[pick(z.size())] = static_cast<char>(rng());
            break;
        case 1: {
            std::size_t at = pick(z.size());
            z.replace(at, 4, signatures[rng() % 4]);
            break;
        }
        case 2:
            z.resize(pick(z.size()));
            break;
        case 3: {
            std::size_t at = pick(z.size());
            z.erase(at, 1 + pick(200));
            break;
        }
        default: {
            std::size_t at = pick(z.size());
            z.insert(pick(z.size()), z.substr(at, 1 + pick(300)));
            break;
        }
        }
    }
    return z;
}

bool unzip_accepts(const std::string& archive)
{
    return run_shell("unzip -tqq " + shell_quote(archive) + " >/dev/null 2>&1") == 0;
}

} // namespace

using tarnzip_mutated = zip_test;

TEST_F(tarnzip_mutated, EverySuccessOnADamagedArchiveIsAnArchiveUnzipAccepts)
{
    put("a.txt", sample_text(6000, 1));
    put("b.bin", noise(1500, 2));
    put("sub/c.txt", sample_text(3000, 3));
    put("d.txt", "short");
    ASSERT_EQ(run_shell("printf 'a comment' | zip -q -z -r plain.zip a.txt b.bin sub d.txt && "
                        "zip -q - a.txt b.bin d.txt > streamed.zip && "
                        "zip -q -0 stored.zip a.txt d.txt"),
              0);
    const std::string bases[] = {read_file("plain.zip"), read_file("streamed.zip"),
                                 read_file("stored.zip")};
    std::mt19937 rng(20261213);
    int written = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string damaged = mutate(bases[round % 3], rng);
        put("in.zip", damaged);
        const bool unzip_took_it = unzip_accepts("in.zip");
        const std::string names = listing("in.zip");
        const std::string first = names.substr(0, names.find('\n'));
        const std::vector<std::vector<std::string>> operations = {
            {"-F", "m.zip"}, {"-FF", "m.zip"}, {"-d", "m.zip", first.empty() ? "a.txt" : first}};
        for (const auto& operation : operations) {
            SCOPED_TRACE("round " + std::to_string(round) + ", " + operation.front());
            put("m.zip", damaged);
            zip_call call;
            const std::uint32_t result = zip(operation, &call);
            const bool named =
                !call.names(TARN_MSG_FIXING).empty() || !call.names(TARN_MSG_DELETING).empty();
            if (result != 0 && !(result == 40 && named)) {
                EXPECT_EQ(read_file("m.zip"), damaged) << "result " << result;
                continue;
            }
            ++written;
            // A delete copies the entries it keeps as they are: damaged ones stay damaged.
            if (operation.front() == "-d" && !unzip_took_it) continue;
            // The damage is seeded: a failing round comes back the same on the next run.
            EXPECT_TRUE(unzip_accepts("m.zip")) << "result " << result;
        }
    }
    EXPECT_GT(written, 300); // the damage left most archives repairable
}

} // namespace tarn_test
