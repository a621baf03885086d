#include "dostime.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tarn {

namespace {

constexpr std::uint32_t dos_minimum = (1u << 5 | 1u) << 16; // 1980-01-01
constexpr std::uint32_t dos_maximum =
    ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
constexpr std::int64_t day_seconds = 86400;

std::tm dos_fields(std::uint16_t dos_date, std::uint16_t dos_time)
{
    std::tm tm{};
    tm.tm_year = 80 + (dos_date >> 9);
    tm.tm_mon = std::clamp((dos_date >> 5) & 15, 1, 12) - 1;
    tm.tm_mday = std::clamp(dos_date & 31, 1, 31);
    tm.tm_hour = std::min(dos_time >> 11, 23);
    tm.tm_min = std::min((dos_time >> 5) & 63, 59);
    tm.tm_sec = std::min((dos_time & 31) * 2, 59);
    tm.tm_isdst = -1;
    return tm;
}

std::int64_t slow_dos_to_unix(std::uint16_t dos_date, std::uint16_t dos_time)
{
    std::tm tm = dos_fields(dos_date, dos_time);
    return static_cast<std::int64_t>(std::mktime(&tm));
}

struct civil_date
{
    std::int64_t year;
    unsigned month; // 1..12
    unsigned day;   // 1..31
};

// The proleptic Gregorian date of a day count since 1970-01-01 (H. Hinnant's algorithm).
civil_date civil_from_days(std::int64_t z)
{
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// mktime and localtime_r cost microseconds each (listing 100,000 entries spent most of its time
// in them) while an archive's entries share few days. So both directions work from one UTC
// offset per day, found once with the C library, for days that keep a single offset from start
// to end; a day with a daylight-saving change (or a leap second) takes the slow path every
// time. The tables are per thread and forget everything when TZ changes: the C library itself
// reads the zone again only then.
class zone_days
{
public:
    // The time of local 00:00 of a DOS date; false when that local day is irregular.
    bool local_midnight(std::uint16_t dos_date, std::int64_t& out)
    {
        refresh_zone();
        local_slot& s = m_local[dos_date % m_local.size()];
        if (!s.filled || s.dos_date != dos_date) s = local_day(dos_date);
        out = s.midnight;
        return s.uniform;
    }

    // The offset from UTC in force during the whole UTC day of t; false when it changes.
    bool offset_at(std::int64_t t, std::int64_t& offset)
    {
        refresh_zone();
        std::int64_t day = floor_div(t, day_seconds);
        utc_slot& s = m_utc[static_cast<std::uint64_t>(day) % m_utc.size()];
        if (!s.filled || s.day != day) s = utc_day(day);
        offset = s.offset;
        return s.uniform;
    }

private:
    struct local_slot
    {
        bool filled = false;
        bool uniform = false;
        std::uint16_t dos_date = 0;
        std::int64_t midnight = 0;
    };
    struct utc_slot
    {
        bool filled = false;
        bool uniform = false;
        std::int64_t day = 0;
        std::int64_t offset = 0;
    };

    // Whether localtime_r(t) says what t + offset says, and that offset.
    static bool plain_offset(std::int64_t t, std::int64_t& offset)
    {
        std::time_t tt = static_cast<std::time_t>(t);
        std::tm tm{};
        if (!localtime_r(&tt, &tm)) return false;
        offset = tm.tm_gmtoff;
        std::int64_t local = t + offset;
        std::int64_t secs = local - floor_div(local, day_seconds) * day_seconds;
        return secs == tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    }

    static local_slot local_day(std::uint16_t dos_date)
    {
        local_slot s;
        s.filled = true;
        s.dos_date = dos_date;
        std::tm start = dos_fields(dos_date, 0);
        start.tm_hour = start.tm_min = start.tm_sec = 0;
        std::tm next = start;
        next.tm_mday += 1;
        std::time_t t0 = std::mktime(&start);
        std::time_t t1 = std::mktime(&next);
        if (t0 == std::time_t(-1) || t1 == std::time_t(-1) || t1 - t0 != day_seconds) return s;
        std::int64_t first = 0, last = 0;
        s.midnight = static_cast<std::int64_t>(t0);
        s.uniform = plain_offset(t0, first) && plain_offset(t1 - 1, last) && first == last &&
                    floor_div(t0 + first, day_seconds) * day_seconds == t0 + first;
        return s;
    }

    static utc_slot utc_day(std::int64_t day)
    {
        utc_slot s;
        s.filled = true;
        s.day = day;
        std::int64_t last = 0;
        s.uniform = plain_offset(day * day_seconds, s.offset) &&
                    plain_offset(day * day_seconds + day_seconds - 1, last) && s.offset == last;
        return s;
    }

    void refresh_zone()
    {
        const char* tz = std::getenv("TZ");
        bool set = tz != nullptr;
        if (m_known && set == m_tz_set && (!set || m_tz == tz)) return;
        m_known = true;
        m_tz_set = set;
        m_tz = set ? tz : "";
        m_local.fill(local_slot{});
        m_utc.fill(utc_slot{});
    }

    std::array<local_slot, 64> m_local{};
    std::array<utc_slot, 1024> m_utc{};
    bool m_known = false;
    bool m_tz_set = false;
    std::string m_tz;
};

zone_days& days()
{
    thread_local zone_days cache;
    return cache;
}

} // namespace

std::int64_t dos_to_unix(std::uint16_t dos_date, std::uint16_t dos_time)
{
    std::int64_t midnight = 0;
    if (!days().local_midnight(dos_date, midnight)) return slow_dos_to_unix(dos_date, dos_time);
    std::tm tm = dos_fields(dos_date, dos_time);
    return midnight + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

std::uint32_t unix_to_dos(std::int64_t t)
{
    t += t & 1;
    std::int64_t offset = 0;
    if (days().offset_at(t, offset)) {
        std::int64_t local = t + offset;
        std::int64_t day = floor_div(local, day_seconds);
        auto secs = static_cast<std::uint32_t>(local - day * day_seconds);
        civil_date d = civil_from_days(day);
        if (d.year < 1980) return dos_minimum;
        if (d.year > 1980 + 127) return dos_maximum;
        std::uint32_t date = std::uint32_t(d.year - 1980) << 9 | d.month << 5 | d.day;
        std::uint32_t time = (secs / 3600) << 11 | (secs / 60 % 60) << 5 | (secs % 60) / 2;
        return date << 16 | time;
    }
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&tt, &tm) == nullptr || tm.tm_year < 80) return dos_minimum;
    if (tm.tm_year > 80 + 127) return dos_maximum;
    std::uint32_t date = std::uint32_t(tm.tm_year - 80) << 9 | std::uint32_t(tm.tm_mon + 1) << 5 |
                         std::uint32_t(tm.tm_mday);
    std::uint32_t time = std::uint32_t(tm.tm_hour) << 11 | std::uint32_t(tm.tm_min) << 5 |
                         std::uint32_t(tm.tm_sec / 2);
    return date << 16 | time;
}

} // namespace tarn
