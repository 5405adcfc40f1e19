// One memory budget for the decoded pictures of the program. Every decode of
// a picture (PictureFile) takes, before it starts, the memory its reader
// will fill; the decoded image then holds its own share for as long as any
// copy of it lives, wherever the copies went (a document, a cache, a frame
// under way) and on whatever thread the last one goes. A decode that would
// carry the total past Bytes() is refused, so a small file of a huge picture,
// or many of them, costs a refusal the user is told of rather than
// gigabytes or a failed allocation.
#pragma once

#include <QImage>

#include <memory>

namespace picturebudget {

// The budget in bytes: enough for the largest picture a file may hold
// (PictureFile's bound) decoded while as much again is held elsewhere (the
// region's editor holds the pictures the compiler decodes as well). 1 GB;
// the fuzz build, which runs under a memory limit, has less.
qint64 Bytes();

// A part of the budget, given back when it goes. Move-only.
class Share {
public:
    Share() = default;
    ~Share();
    Share(Share&& other) noexcept;
    Share& operator=(Share&& other) noexcept;
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    bool Taken() const { return taken_; }
    qint64 Bytes() const { return bytes_; }

private:
    friend Share TakeForDecode(qint64 bytes);
    friend Share Counted(qint64 bytes);
    void Release();

    qint64 bytes_ = 0;
    bool taken_ = false;
    bool decoding_ = false;
};

// Takes `bytes` for a decode about to run. While other decodes are under
// way (they end soon and give back what they do not keep) it waits for
// them; it never waits on memory that decoded pictures hold. Not taken when
// the bytes do not fit, or when the thread's work is given up.
Share TakeForDecode(qint64 bytes);

// Counts `bytes` already allocated (a picture converted after its decode):
// never refused, since the memory is in use whatever is decided here.
Share Counted(qint64 bytes);

// `image` counted against the budget until its last copy goes; `share`
// (from TakeForDecode) is given back once the image holds its own. An image
// already counted is returned as it is. The image returned is read-only: a
// copy that is written to gets pixels of its own, not counted.
QImage Held(const QImage& image, Share share = {});

// Whether `image` is counted (returned by Held, or a copy of such).
bool IsHeld(const QImage& image);

// The number of a held image (0 for any other), and the image of that
// number again while some copy of it lives (else null): for sharing one
// decode of a picture between the documents that show it, without keeping
// it once none does.
quint64 HeldId(const QImage& image);
QImage Again(quint64 id);

// Bytes counted now: decodes under way and the images held.
qint64 InUse();

}  // namespace picturebudget
