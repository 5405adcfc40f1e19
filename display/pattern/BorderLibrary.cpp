/*
 * Loads the border-pattern library on first use and keeps it in one process-wide binding guarded
 * by a mutex, then turns each export's results into Qt types. Every public call goes through
 * Invoke, which locks, loads through LoadLocked (trying the Candidates paths in order), resolves
 * the export by name and runs the call while still holding the lock. Because of that lock,
 * FreeBorderLibrary and SetBorderLibraryPath cannot unload the library during a call. Exports that
 * produce data write through a stream callback into a ByteSink, and Deliver copies at most the
 * reported count into the caller's NStream.
 */
#include "display/pattern/BorderLibrary.h"

#include "rimbrel/rimbrel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>
#include <mutex>

namespace pattern {

namespace {

constexpr const char* kLibraryName = "rimbrel";

struct Binding {
    std::mutex mutex;
    std::unique_ptr<QLibrary> library;
    QString overridePath;
};

Binding& State()
{
    // A function-local static is built on first use, and C++ makes that first initialisation
    // thread-safe; every call shares this one binding.
    static Binding b;
    return b;
}

QString ProgramDir()
{
    // Without a QCoreApplication there is no application path, so the directory of the running
    // executable is read from its /proc link; canonicalPath gives an empty string if that fails.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QStringList Candidates(const QString& overridePath)
{
    // An override replaces the whole search: only that one path is tried.
    if (!overridePath.isEmpty())
        return {overridePath};
    const QString dir = ProgramDir();
    const QString file = QStringLiteral("lib%1.so").arg(QLatin1String(kLibraryName));
    QStringList paths;
    if (!dir.isEmpty()) {
        // With dir /opt/app/bin the file is tried there first, then in the lib folder beside bin;
        // an empty dir skips both program-relative paths.
        paths << QDir(dir).filePath(file) << QDir(dir).filePath(QStringLiteral("../lib/tavrel/") + file);
    }
    // The bare name comes last, so QLibrary adds its own prefix and suffix and uses the system
    // search path.
    paths << QString::fromLatin1(kLibraryName);
    return paths;
}

void Report(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Called with the mutex held.
bool LoadLocked(Binding& b, QString* error)
{
    // The error is cleared first, so a successful call leaves it empty.
    Report(error, {});
    if (b.library && b.library->isLoaded())
        return true;
    for (const QString& path : Candidates(b.overridePath)) {
        // A path with a slash is skipped when the file does not exist; the bare name has no slash
        // and goes straight to QLibrary's own search.
        if (path.contains(QLatin1Char('/')) && !QFileInfo::exists(path))
            continue;
        auto lib = std::make_unique<QLibrary>(path);
        if (lib->load()) {
            // The binding is replaced only on success, so a failed candidate never disturbs the
            // held state.
            b.library = std::move(lib);
            return true;
        }
    }
    // Nothing is kept after a failure, so the next call searches all candidates again.
    b.library.reset();
    Report(error, QStringLiteral("library missing: %1")
                      .arg(b.overridePath.isEmpty() ? QString::fromLatin1(kLibraryName) : b.overridePath));
    return false;
}

// Loads the library when needed, looks an export up by name and calls it
// with the lock held, so that the library cannot be freed under the call.
// Returns fallback (and puts what was missing into `error`) when the
// library or export is missing.
template <typename Fn, typename Call, typename R>
R Invoke(const char* name, R fallback, QString* error, Call&& call)
{
    Binding& b = State();
    // The lock stays held through load, resolve and the export call itself.
    std::lock_guard lock(b.mutex);
    if (!LoadLocked(b, error))
        return fallback;
    // resolve returns an untyped pointer, which is cast to the export signature Fn chosen by the
    // caller.
    auto fn = reinterpret_cast<Fn>(b.library->resolve(name));
    if (!fn) {
        Report(error, QStringLiteral("missing export: %1").arg(QLatin1String(name)));
        return fallback;
    }
    return call(fn);
}

// A rimbrel_stream that appends to a QByteArray.
struct ByteSink {
    QByteArray bytes;
    // The stream's context points at this sink, so each caller uses the sink in place on its stack
    // for the duration of the call.
    rimbrel_stream stream{this, &ByteSink::Write};

    static int32_t Write(void* context, const void* data, int32_t size)
    {
        // A negative size, or a non-zero size with null data, is refused with 0; size 0 appends
        // nothing and returns 0.
        if (size < 0 || (size > 0 && !data))
            return 0;
        static_cast<ByteSink*>(context)->bytes.append(static_cast<const char*>(data), size);
        return size;
    }
};

const uint8_t* PictureBytes(const NStream& picture)
{
    // An empty stream is passed as a null pointer rather than a pointer to no bytes.
    return picture.Size() > 0 ? picture.Data() : nullptr;
}

int32_t PictureSize(const NStream& picture)
{
    // The export takes a 32-bit size, so a larger stream is passed as size 0.
    return picture.Size() > INT32_MAX ? 0 : int32_t(picture.Size());
}

// Appends what the library wrote, no more than it said it wrote.
int Deliver(int32_t n, const ByteSink& sink, NStream& out)
{
    // A negative (failed) or zero count delivers nothing.
    if (n <= 0)
        return 0;
    // The smaller of the reported count and the bytes actually written is used: n=40 with 32
    // written appends 32, and n=16 with 32 written appends 16.
    const qsizetype take = std::min<qsizetype>(n, sink.bytes.size());
    out.Write(sink.bytes.constData(), take);
    return int(take);
}

}  // namespace

bool LoadBorderLibrary(QString* error)
{
    Binding& b = State();
    std::lock_guard lock(b.mutex);
    return LoadLocked(b, error);
}

void FreeBorderLibrary()
{
    Binding& b = State();
    std::lock_guard lock(b.mutex);
    // The library is unloaded explicitly because destroying a QLibrary leaves the library loaded.
    if (b.library)
        b.library->unload();
    b.library.reset();
}

void SetBorderLibraryPath(const QString& path)
{
    Binding& b = State();
    std::lock_guard lock(b.mutex);
    if (b.library)
        b.library->unload();
    b.library.reset();
    // The new path takes effect on the next load, since the library has just been cleared.
    b.overridePath = path;
}

int get_magic_border_count(int kind, QString* error)
{
    // Negative results are clamped to 0, so an unknown pattern and a missing library both read as
    // 0.
    return Invoke<get_magic_border_count_fn>("get_magic_border_count", 0, error,
        [&](auto fn) { return std::max(0, int(fn(kind))); });
}

int get_magic_border_width(int kind, int index, QString* error)
{
    return Invoke<get_magic_border_width_fn>("get_magic_border_width", 0, error,
        [&](auto fn) { return std::max(0, int(fn(kind, index))); });
}

int get_magic_border_length(int kind, int index, QString* error)
{
    return Invoke<get_magic_border_length_fn>("get_magic_border_length", 0, error,
        [&](auto fn) { return std::max(0, int(fn(kind, index))); });
}

QImage get_magic_bitmap(int kind, int index, QString* error)
{
    ByteSink sink;
    const int n = Invoke<get_magic_bitmap_fn>("get_magic_bitmap", 0, error,
        [&](auto fn) { return int(fn(kind, index, &sink.stream)); });
    // The bytes are decoded as BMP only when the export reported a positive count; otherwise the
    // result is a null image.
    return n > 0 ? QImage::fromData(sink.bytes, "BMP") : QImage();
}

int get_magic_data(int kind, int index, NStream& out, QString* error)
{
    ByteSink sink;
    const int n = Invoke<get_magic_data_fn>("get_magic_data", 0, error,
        [&](auto fn) { return int(fn(kind, index, &sink.stream)); });
    return Deliver(n, sink, out);
}

int get_magic_data_from_bmp(const NStream& picture, NStream& out, QString* error)
{
    ByteSink sink;
    const int n = Invoke<get_magic_data_from_bmp_fn>("get_magic_data_from_bmp", 0, error,
        [&](auto fn) { return int(fn(PictureBytes(picture), PictureSize(picture), &sink.stream)); });
    return Deliver(n, sink, out);
}

int get_magic_border_width_from_bmp(const NStream& picture, QString* error)
{
    return Invoke<get_magic_border_width_from_bmp_fn>("get_magic_border_width_from_bmp", 0, error,
        [&](auto fn) { return std::max(0, int(fn(PictureBytes(picture), PictureSize(picture)))); });
}

int get_magic_border_length_from_bmp(const NStream& picture, QString* error)
{
    return Invoke<get_magic_border_length_from_bmp_fn>("get_magic_border_length_from_bmp", 0, error,
        [&](auto fn) { return std::max(0, int(fn(PictureBytes(picture), PictureSize(picture)))); });
}

}  // namespace pattern
