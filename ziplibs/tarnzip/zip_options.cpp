/*
 * Turns tarnzip's argument list into zip_options. parse_arguments splits the list by the switch
 * table, then read_zip_options takes at most one operation switch, copies flags and values, and
 * refuses combinations the library will not write. Volume sizes and -t dates go through their own
 * parsers, and -n lists become lower-case suffixes with a dot. On any refusal the result stays
 * no_access and nullopt comes back; only a full pass sets ok.
 */
#include "zip_options.h"

#include "arguments.h"
#include "result_codes.h"

#include <cctype>
#include <ctime>

namespace tarn {

namespace {

// The first list holds switches without a value, the second the four that carry one. It is built
// once, as a function-local static.
const switch_spec& zip_switches()
{
    static const switch_spec spec{{"-f", "-u", "-e", "-0", "-1", "-2", "-3",  "-4", "-5",
                                   "-6", "-7", "-8", "-9", "-m", "-S", "-D",  "-$", "-r",
                                   "-j", "-g", "-!", "-&", "-d", "-F", "-FF", "-o", "-z"},
                                  {"-b", "-n", "-t", "-s"},
                                  false};
    return spec;
}

std::vector<std::string> split_suffixes(const std::string& list)
{
    std::vector<std::string> out;
    std::string current;
    // The added ';' flushes the last item. For " TXT, .Gz;jpg" this gives ".txt", ".gz", ".jpg";
    // empty items from doubled separators are dropped.
    for (char c : list + ";") {
        if (c == ';' || c == ':' || c == ',') {
            if (!current.empty()) out.push_back((current[0] == '.' ? "" : ".") + current);
            current.clear();
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            current += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// A volume must hold the largest local header (30 bytes and two 64 KiB fields) and more.
constexpr std::uint64_t minimum_volume = 64 * 1024;

} // namespace

std::optional<std::uint64_t> parse_volume_size(const std::string& text)
{
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    // Fifteen digits at most keep stoull in range, and at most one suffix letter may follow the
    // digits.
    if (digits == 0 || digits > 15 || text.size() > digits + 1) return std::nullopt;
    std::uint64_t size = std::stoull(text.substr(0, digits));
    if (digits == text.size()) return size;
    int shift = 0;
    switch (std::tolower(static_cast<unsigned char>(text[digits]))) {
    case 'k':
        shift = 10;
        break;
    case 'm':
        shift = 20;
        break;
    case 'g':
        shift = 30;
        break;
    default:
        return std::nullopt;
    }
    // Refuses a size whose shift would lose high bits. Fifteen nines shifted by 30 would not fit
    // in 64 bits. "700m" passes as 700 << 20 = 734003200.
    if (size > (UINT64_MAX >> shift)) return std::nullopt;
    return size << shift;
}

std::optional<std::int64_t> parse_from_date(const std::string& text)
{
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    int month = std::stoi(text.substr(0, 2));
    int day = std::stoi(text.substr(2, 2));
    int year = std::stoi(text.substr(4));
    // Two-digit years 00 to 79 read as 2000s and 80 to 99 as 1900s, so "010599" is 5 January 1999.
    if (text.size() == 6) year += year < 80 ? 2000 : 1900;
    // The day is not checked against its month; mktime carries it over, so "023199" becomes 3
    // March 1999.
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // A value of -1 lets mktime decide daylight saving, so the result is local midnight.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::optional<zip_options> read_zip_options(std::int32_t count, const char* const* args,
                                            std::uint32_t& result)
{
    // Starting at no_access makes every early return report it.
    result = result::no_access;
    parsed_arguments parsed = parse_arguments(count, args, zip_switches());
    if (parsed.error != argument_error::none) return std::nullopt;
    arguments& a = parsed.args;
    // The bools add up to the number of operation switches given; with none, the default add
    // stays.
    int operations = a.has("-d") + a.has("-F") + a.has("-FF") + a.has("-o") + a.has("-z");
    if (operations > 1) return std::nullopt;

    zip_options o;
    if (a.has("-d")) o.operation = zip_operation::remove;
    if (a.has("-F")) o.operation = zip_operation::fix;
    if (a.has("-FF")) o.operation = zip_operation::fix_thorough;
    if (a.has("-o")) o.operation = zip_operation::date;
    if (a.has("-z")) o.operation = zip_operation::comment;
    o.password = std::move(a.password);
    o.archive = std::move(a.archive);
    o.freshen = a.has("-f");
    o.update = a.has("-u");
    o.encrypt = a.has("-e");
    // Every -0 to -9 switch is walked, so the last one given wins over the default 6.
    for (const std::string& sw : a.switches)
        if (sw.size() == 2 && sw[0] == '-' && std::isdigit(static_cast<unsigned char>(sw[1])))
            o.level = sw[1] - '0';
    o.move = a.has("-m");
    o.hidden = a.has("-S");
    o.junk_paths = a.has("-j");
    // Folder entries are off whenever -j is given.
    o.folder_entries = a.has("-D") && !o.junk_paths;
    o.volume_label = a.has("-$");
    o.recurse = a.has("-r");
    if (const std::string* b = a.value("-b")) o.temp_folder = *b;
    if (const std::string* s = a.value("-s")) {
        std::optional<std::uint64_t> size = parse_volume_size(*s);
        // Sizes below minimum_volume are refused; "64k" passes exactly.
        if (!size || *size < minimum_volume) return std::nullopt;
        o.volume_size = *size;
    }
    // A volume size on its own is enough to ask for a split set.
    o.multidisk = a.has("-!") || o.volume_size > 0;
    o.clear_disks = a.has("-&");
    // Only an add writes a split set; every other change of one is refused.
    if ((o.multidisk || o.clear_disks) && o.operation != zip_operation::add) return std::nullopt;
    if (const std::string* n = a.value("-n")) o.stored_suffixes = split_suffixes(*n);
    if (const std::string* t = a.value("-t")) {
        // A -t value that is not a date refuses the whole call instead of being ignored.
        o.from_date = parse_from_date(*t);
        if (!o.from_date) return std::nullopt;
    }
    // Encrypting with no password would store the files readable by anyone.
    if (o.encrypt && o.password.empty() && o.operation == zip_operation::add) return std::nullopt;
    o.names = std::move(a.names);
    o.includes = std::move(a.includes);
    o.excludes = std::move(a.excludes);
    result = result::ok;
    return o;
}

} // namespace tarn
