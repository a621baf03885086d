/*
 * Drives two archive libraries through their C entry points. Each operation builds a
 * command-line-like argument list with a password slot first, passes it as UTF-8 through
 * callLibrary, and returns the low 16 bits of the result. While a library runs, it calls back into
 * handleMessage, which passes progress records to the On… handlers and answers the library's
 * questions by writing into its buffers. An Operation guard clears the file list and Abort when
 * most operations end, and the archive comment travels through the static s_commentBuffer.
 */
#include "zipengine/CustomZipEngine.h"

#include "zipengine/ZipResult.h"

#include <cstring>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The buffer sizes from the library header include the terminating zero, hence minus one.
constexpr qsizetype MaxPasswordBytes = TARN_PASSWORD_BUFFER - 1;
constexpr qsizetype MaxNameBytes = TARN_NAME_BUFFER - 1;
constexpr qsizetype MaxCommentBytes = 255;
// The limits are 255 bytes for an entry comment and 255 characters (code points) for the archive
// comment.
constexpr qsizetype MaxCommentCharacters = 255;

QString fromLibrary(const char* text)
{
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// The libraries' buffers hold bytes; a cut never splits a UTF-8 sequence.
QByteArray utf8Cut(const QString& text, qsizetype maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes) return bytes;
    qsizetype end = maxBytes;
    // Looks at the byte just past the cut and moves the cut left while that byte is a continuation
    // byte. "aé" is 61 C3 A9, so a 2-byte limit sees A9, moves to 1 and keeps "a".
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

void copyTerminated(char* buffer, const QString& text, qsizetype maxBytes)
{
    if (buffer == nullptr) return;
    const QByteArray bytes = utf8Cut(text, maxBytes);
    // The buffer must hold maxBytes plus one, because the terminator goes right after the copied
    // bytes.
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
}

QString leftCharacters(const QString& text, qsizetype count)
{
    qsizetype end = 0;
    // Counts code points, not UTF-16 units: a surrogate pair advances by two, so the cut never
    // splits a pair. A lone high surrogate at the end counts as one.
    for (qsizetype characters = 0; end < text.size() && characters < count; ++characters)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

QString lowerAsciiLetters(QString name)
{
    for (QChar& c : name) {
        // Only A to Z are lowered; every other letter keeps its case, unlike QString::toLower.
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return name;
}

// DOS fields are local time in two-second steps, date in the upper half.
QDateTime fromDosDateTime(uint32_t dos)
{
    const uint32_t date = dos >> 16;
    const uint32_t time = dos & 0xFFFF;
    // The date holds years since 1980 in 7 bits, the month in 4 and the day in 5. The time holds
    // hours in 5 bits, minutes in 6 and seconds divided by two in 5.
    const QDate day(1980 + static_cast<int>(date >> 9), static_cast<int>((date >> 5) & 0x0F),
                    static_cast<int>(date & 0x1F));
    const QTime clock(static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 0x3F),
                      static_cast<int>(time & 0x1F) * 2);
    return QDateTime(day, clock);
}

} // namespace

// Static, so every engine instance shares one comment text; each constructor empties it.
QString TCustomZipEngine::s_commentBuffer;

// Around every operation: whatever happens, the file list is consumed and Abort is down.
class TCustomZipEngine::Operation
{
public:
    explicit Operation(TCustomZipEngine& engine) : m_engine(engine) {}
    ~Operation()
    {
        // Because the list is cleared here, FilesToProcess must be filled again before each call,
        // including after an early return such as the multidisk refusal.
        m_engine.m_filesToProcess.clear();
        m_engine.m_abort = false;
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    TCustomZipEngine& m_engine;
};

TCustomZipEngine::TCustomZipEngine(QObject* owner, NameCase names)
    : QObject(owner), m_nameCase(names)
{
    s_commentBuffer.clear();
}

TCustomZipEngine::~TCustomZipEngine() = default;

int TCustomZipEngine::Add(int Action)
{
    Operation operation(*this);
    // Actions 1 and 2 are refused on multidisk archives; Action 0 is allowed.
    if (Action != 0 && m_multidiskMode) return ZipResultMultidiskRefused;
    // The password takes the first slot; -e is added only when a password is set.
    QStringList args{m_password};
    if (Action == 1)
        args << u"-f"_s;
    else if (Action == 2)
        args << u"-u"_s;
    if (!m_password.isEmpty()) args << u"-e"_s;
    args << u"-"_s + QString::number(m_compression);
    if (m_moveFiles) args << u"-m"_s;
    // The hidden-file and directory-entry switches are left out for Action 1, and the volume label
    // is added only for Action 0.
    if (m_includeHiddenFiles && Action != 1) args << u"-S"_s;
    if (m_usePaths && m_includeDirectoryEntries && Action != 1) args << u"-D"_s;
    if (m_includeVolumeLabel && Action == 0) args << u"-$"_s;
    if (m_recurse) args << u"-r"_s;
    if (!m_usePaths) args << u"-j"_s;
    if (!m_useTempFile || m_multidiskMode) args << u"-g"_s;
    if (!m_tempPath.isEmpty()) args << u"-b"_s << m_tempPath;
    if (!m_storedExtensions.isEmpty()) args << u"-n"_s << m_storedExtensions;
    if (m_multidiskMode) args << u"-!"_s;
    if (m_clearDisks) args << u"-&"_s;
    // The date is always passed, as month, day and two-digit year.
    args << u"-t"_s << m_fromDate.toString(u"MMddyy");
    args << m_zipFileName;
    appendFiles(args, Marks::IncludeAndExclude);
    return callLibrary(m_zipLibrary, args);
}

int TCustomZipEngine::Delete()
{
    Operation operation(*this);
    if (m_multidiskMode) return ZipResultMultidiskRefused;
    QStringList args{m_password, u"-d"_s};
    if (!m_tempPath.isEmpty()) args << u"-b"_s << m_tempPath;
    args << m_zipFileName;
    appendFiles(args, Marks::IncludeAndExclude);
    return callLibrary(m_zipLibrary, args);
}

int TCustomZipEngine::Extract(int Action)
{
    Operation operation(*this);
    if (Action != 0 && m_multidiskMode) return ZipResultMultidiskRefused;
    QStringList args{m_password};
    if (Action == 1)
        args << u"-f"_s;
    else if (Action == 2)
        args << u"-u"_s;
    if (!m_usePaths) args << u"-j"_s;
    if (m_multidiskMode) args << u"-!"_s;
    if (m_overwrite == zowNever)
        args << u"-n"_s;
    else if (m_overwrite == zowAlways)
        args << u"-o"_s;
    args << m_zipFileName;
    appendFiles(args, Marks::ExcludeOnly);
    if (!m_extractDirectory.isEmpty()) args << u"-d"_s << m_extractDirectory;
    return callLibrary(m_unzipLibrary, args);
}

int TCustomZipEngine::Fix(bool Aggressive)
{
    Operation operation(*this);
    if (m_multidiskMode) return ZipResultMultidiskRefused;
    return callLibrary(m_zipLibrary, {m_password, Aggressive ? u"-FF"_s : u"-F"_s, m_zipFileName});
}

int TCustomZipEngine::List()
{
    Operation operation(*this);
    QStringList args{m_password, u"-v"_s};
    if (m_multidiskMode) args << u"-!"_s;
    args << m_zipFileName;
    appendFiles(args, Marks::ExcludeOnly);
    return callLibrary(m_unzipLibrary, args);
}

int TCustomZipEngine::Test()
{
    Operation operation(*this);
    QStringList args{m_password};
    if (m_multidiskMode) args << u"-!"_s;
    args << u"-t"_s << m_zipFileName;
    appendFiles(args, Marks::ExcludeOnly);
    return callLibrary(m_unzipLibrary, args);
}

int TCustomZipEngine::UpdateZipDate()
{
    Operation operation(*this);
    if (m_multidiskMode) return ZipResultMultidiskRefused;
    return callLibrary(m_zipLibrary, {m_password, u"-o"_s, m_zipFileName});
}

int TCustomZipEngine::SetZipComment(const QString& Comment)
{
    if (m_multidiskMode) return ZipResultMultidiskRefused;
    // The library asks for the text with message 140.
    s_commentBuffer = leftCharacters(Comment, MaxCommentCharacters);
    QStringList args{QString(), u"-z"_s};
    if (!m_useTempFile) args << u"-g"_s;
    if (!m_tempPath.isEmpty()) args << u"-b"_s << m_tempPath;
    args << m_zipFileName;
    return callLibrary(m_zipLibrary, args);
}

QString TCustomZipEngine::GetZipComment()
{
    Operation operation(*this);
    // The library delivers the text with message 130. The buffer is deliberately not cleared
    // first; the libraries always deliver, an empty text when there is no comment.
    const int result = callLibrary(m_unzipLibrary, {QString(), u"-z"_s, m_zipFileName});
    if (result != 0) return u"Error #"_s + QString::number(result);
    return s_commentBuffer;
}

void TCustomZipEngine::appendFiles(QStringList& args, Marks marks) const
{
    QStringList includes;
    QStringList excludes;
    bool plainLine = false;
    for (const QString& line : m_filesToProcess) {
        // With IncludeAndExclude a '>' line becomes an include pattern, and '<' lines are excludes
        // in both modes. Any other line, including a '>' line under ExcludeOnly, is a file
        // argument as written. For example "*.txt", ">a*" and "<tmp*" give "*.txt -i a* -x tmp*".
        if (marks == Marks::IncludeAndExclude && line.startsWith(u'>')) {
            includes << line.mid(1);
        } else if (line.startsWith(u'<')) {
            excludes << line.mid(1);
        } else {
            args << line;
            plainLine = true;
        }
    }
    // Patterns alone would select nothing to narrow down: they are dropped.
    if (!plainLine) return;
    if (!includes.isEmpty()) args << u"-i"_s << includes;
    if (!excludes.isEmpty()) args << u"-x"_s << excludes;
}

int TCustomZipEngine::callLibrary(ZipLibrary& library, const QStringList& args)
{
    const tarn_entry entry = library.entry();
    if (entry == nullptr) return ZipResultLibraryMissing;

    std::vector<QByteArray> texts;
    // The QByteArrays in texts own the UTF-8 bytes the pointers refer to, so they must outlive the
    // entry call.
    texts.reserve(static_cast<size_t>(args.size()));
    std::vector<const char*> pointers;
    pointers.reserve(static_cast<size_t>(args.size()));
    for (const QString& arg : args) {
        texts.push_back(arg.toUtf8());
        pointers.push_back(texts.back().constData());
    }

    // Abort is reset before the call, so an earlier request does not stop this operation, and
    // reset again after it.
    m_abort = false;
    m_handlerException = nullptr;
    const uint32_t result = entry(TARN_INTERFACE_VERSION, static_cast<int32_t>(pointers.size()),
                                  pointers.data(), &TCustomZipEngine::callback, this);
    m_abort = false;
    if (m_handlerException) std::rethrow_exception(std::exchange(m_handlerException, nullptr));
    // Only the low 16 bits are the result code; any higher bits are dropped.
    return static_cast<int>(result & 0xFFFF);
}

int32_t TCustomZipEngine::callback(int32_t message, void* data, void* user)
{
    // The user pointer is the engine that was passed to entry, which lets the static callback
    // reach the instance.
    return static_cast<TCustomZipEngine*>(user)->handleMessage(message, data);
}

int32_t TCustomZipEngine::handleMessage(int32_t message, void* data)
{
    // Once a handler has thrown, every later message is answered 1 without running any handler,
    // until the library returns.
    if (m_handlerException) return 1;
    // Nothing may unwind through the library's frames: a throwing handler stops the library
    // and its exception is rethrown once the library has returned.
    try {
        // Runs the owner's hook, when one is set, before each message is handled, including
        // messages that carry no data.
        if (m_processPendingMessages) m_processPendingMessages();
        dispatch(message, data);
    } catch (...) {
        m_handlerException = std::current_exception();
        return 1;
    }
    // If Abort is set during the call, the next message is answered 1.
    return m_abort ? 1 : 0;
}

void TCustomZipEngine::dispatch(int32_t message, void* data)
{
    // Messages without data reach no handler and get the usual answer.
    if (data == nullptr) return;
    // The progress messages share one record layout and go to the handler that statsEvent picks.
    if (const TZipFileStatsEvent* event = statsEvent(message)) {
        if (*event) (*event)(*this, convertStats(*static_cast<const tarn_stats*>(data)));
        return;
    }
    switch (message) {
    case TARN_MSG_REPLACE:
        answerReplace(*static_cast<tarn_replace*>(data));
        break;
    case TARN_MSG_PASSWORD:
        answerPassword(*static_cast<tarn_password*>(data));
        break;
    case TARN_MSG_NEW_DISK:
        if (OnNewdisk) OnNewdisk(*this, *static_cast<const int32_t*>(data));
        break;
    case TARN_MSG_ENTRY_COMMENT:
        answerFileComment(*static_cast<tarn_entry_comment*>(data));
        break;
    case TARN_MSG_COMMENT:
        takeComment(*static_cast<const tarn_comment_delivered*>(data));
        break;
    case TARN_MSG_COMMENT_WANTED:
        giveComment(*static_cast<tarn_comment_wanted*>(data));
        break;
    case TARN_MSG_DELETING:
        if (OnDeleting) OnDeleting(*this, fromLibrary(static_cast<const char*>(data)));
        break;
    case TARN_MSG_FIXING:
        if (OnFixing) OnFixing(*this, fromLibrary(static_cast<const char*>(data)));
        break;
    case TARN_MSG_SKIPPING:
        if (OnSkippingFile) {
            const auto& skipping = *static_cast<const tarn_skipping*>(data);
            OnSkippingFile(*this, TZipSkipping{entryName(skipping.name), skipping.reason});
        }
        break;
    default: // 70 and 90 included: only the usual answer
        break;
    }
}

const TZipFileStatsEvent* TCustomZipEngine::statsEvent(int32_t message) const
{
    switch (message) {
    case TARN_MSG_TESTING:
        return &OnTesting;
    case TARN_MSG_EXTRACTING:
        return &OnExtracting;
    case TARN_MSG_LISTING:
        return &OnListing;
    case TARN_MSG_UPDATING:
        return &OnUpdating;
    case TARN_MSG_ADDING:
        return &OnAdding;
    case TARN_MSG_STATUS:
        return &OnStatus;
    default:
        return nullptr;
    }
}

QString TCustomZipEngine::entryName(const char* name) const
{
    QString text = fromLibrary(name);
    return m_nameCase == NameCase::LowerAsciiLetters ? lowerAsciiLetters(std::move(text)) : text;
}

TZipFileStats TCustomZipEngine::convertStats(const tarn_stats& stats) const
{
    TZipFileStats result;
    result.FileName = entryName(stats.name);
    result.Size = stats.size;
    result.CompressedSize = stats.compressed_size;
    result.Processed = stats.processed;
    // Only the low six attribute bits are kept.
    result.Attributes = TZipAttributes::fromInt(static_cast<int>(stats.attributes & 0x3F));
    // The exact time when the library knows it; the DOS fields only have two-second steps.
    result.DateTime = stats.mtime != 0 ? QDateTime::fromSecsSinceEpoch(stats.mtime)
                                       : fromDosDateTime(stats.dos_datetime);
    result.Spare1 = stats.spare1;
    result.Ratio = stats.ratio;
    result.Progress = stats.progress;
    result.SpareByte = stats.spare_byte;
    result.SpareFlag = stats.spare_flag != 0;
    if (stats.comment != nullptr)
        result.Comment = QString::fromUtf8(stats.comment, stats.comment_length);
    return result;
}

void TCustomZipEngine::answerReplace(tarn_replace& replace)
{
    if (!OnReplace) return;
    TZipReplace record{fromLibrary(replace.name), QString(), replace.decision};
    OnReplace(*this, record);
    // The handler may set NewName; an empty name writes just a terminator. The decision starts as
    // the library's value and is written back, possibly changed.
    copyTerminated(replace.new_name, record.NewName, MaxNameBytes);
    replace.decision = record.Replace;
}

// The library asks only once the password of the first argument failed for an entry, and it
// never tries a failed password twice; so an owner that can ask the person does so even when a
// Password is set (an archive whose entries use different passwords). Without a handler the
// question is answered with Password, as before.
void TCustomZipEngine::answerPassword(tarn_password& query)
{
    // With a Password set and no handler, the Password is offered with TRY. With neither, the
    // query stays as the library filled it. With a handler, the handler decides, even over a set
    // Password.
    if (!m_password.isEmpty() && !OnPwdQuery) {
        copyTerminated(query.password, m_password, MaxPasswordBytes);
        query.status = TARN_PWD_TRY;
        return;
    }
    if (!OnPwdQuery) return;
    TZipPwdQuery record{fromLibrary(query.name), QString(), query.status};
    OnPwdQuery(*this, record);
    copyTerminated(query.password, record.Password, MaxPasswordBytes);
    query.status = record.Action;
}

void TCustomZipEngine::answerFileComment(tarn_entry_comment& request)
{
    if (!OnFileComment) return;
    TZipFileComment record{fromLibrary(request.name), QString()};
    OnFileComment(*this, record);
    const QByteArray bytes = utf8Cut(record.Comment, MaxCommentBytes);
    if (request.comment != nullptr)
        std::memcpy(request.comment, bytes.constData(), static_cast<size_t>(bytes.size()));
    // The length fits a byte because the cut keeps at most 255 bytes; without a buffer the length
    // is 0.
    request.length = static_cast<uint8_t>(request.comment != nullptr ? bytes.size() : 0);
}

void TCustomZipEngine::takeComment(const tarn_comment_delivered& delivered)
{
    const QString text =
        delivered.text != nullptr ? QString::fromUtf8(delivered.text, delivered.length) : QString();
    // Stored for GetZipComment and cut to 255 characters.
    s_commentBuffer = leftCharacters(text, MaxCommentCharacters);
}

void TCustomZipEngine::giveComment(tarn_comment_wanted& wanted)
{
    // 255 characters are at most 1020 bytes, well inside the library's buffer.
    const QByteArray bytes = s_commentBuffer.toUtf8();
    if (wanted.buffer != nullptr) {
        std::memcpy(wanted.buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
        wanted.buffer[bytes.size()] = '\0';
    }
    // given tells the library that the comment was supplied; it is set even without a buffer.
    wanted.length = static_cast<uint16_t>(wanted.buffer != nullptr ? bytes.size() : 0);
    wanted.given = 1;
}
