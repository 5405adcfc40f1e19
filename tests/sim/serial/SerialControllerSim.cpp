/*
 * Simulates a serial controller at the master end of a pseudo-terminal, on its own thread, so that
 * tests can open the slave path as a serial device. Run polls the master and a wake pipe, and
 * passes each byte read to Feed while the slave's terminal rate equals rate_. Feed frames and
 * checks each request, and HandleRequest records it and picks a reply from a one-shot resend, the
 * hook or Answer. WriteReply then builds the reply frame and WriteAll sends it. The test's setters
 * and getters share state with that thread under m_, and cv_ wakes WaitForRequests and ends reply
 * delays early when the simulator is destroyed.
 */
#include "tests/sim/serial/SerialControllerSim.h"

#include "tests/sim/ScreenHead.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Rates not listed map to 0, so they never match a positive rate_ and every byte read at them is
// dropped.
int RateOfSpeed(speed_t s)
{
    switch (s) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

// Big-endian: bytes 0x01 0x2C at `at` give 300; `at + 1` must be in range.
std::uint16_t U16(const QByteArray& b, int at)
{
    return std::uint16_t((std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]));
}

void PutU16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

// A packet index as two big-endian bytes, the data of acknowledgement replies.
QByteArray Index(int n)
{
    QByteArray b;
    PutU16(b, std::uint16_t(n));
    return b;
}

QByteArray DefaultHead()
{
    const auto head = sim::DefaultScreenHead(SerialControllerSim::kDefaultModel);
    return QByteArray(reinterpret_cast<const char*>(head.data()), qsizetype(head.size()));
}

} // namespace

// Raw mode at 57600 sets the starting slave rate, which matches rate_'s default. The master is
// made non-blocking so that Run's read returns after poll and WriteAll sees EAGAIN instead of
// stalling. If any step fails, master_ stays -1, Ok() is false and no thread starts.
SerialControllerSim::SerialControllerSim()
{
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B57600);
    cfsetospeed(&raw, B57600);
    char name[128] = {};
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(master_);
        close(slave_);
        master_ = slave_ = -1;
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

// stop_ is set under m_ so that a delay wait in HandleRequest cannot miss it. The notify ends that
// wait, the pipe byte ends Run's poll, and the thread is joined before any descriptor is closed.
SerialControllerSim::~SerialControllerSim()
{
    {
        std::lock_guard lk(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (wake_[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] auto n = write(wake_[1], &c, 1);
    }
    if (thread_.joinable())
        thread_.join();
    CloseMaster();
    if (slave_ >= 0)
        close(slave_);
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
}

void SerialControllerSim::CloseMaster()
{
    std::lock_guard lk(m_);
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
}

// ---------------------------------------------------------------- settings

void SerialControllerSim::SetRate(int rate) { std::lock_guard lk(m_); rate_ = rate; }
int SerialControllerSim::Rate() const { std::lock_guard lk(m_); return rate_; }
void SerialControllerSim::SetSilent(bool silent) { std::lock_guard lk(m_); silent_ = silent; }
void SerialControllerSim::SetHook(Hook hook) { std::lock_guard lk(m_); hook_ = std::move(hook); }

// A zero or negative delay sets delayedCommand_ to -1, which no request's command equals, so
// delaying stops.
void SerialControllerSim::DelayReplies(int command, std::chrono::milliseconds delay)
{
    std::lock_guard lk(m_);
    delayedCommand_ = delay.count() > 0 ? command : -1;
    delay_ = delay;
}
void SerialControllerSim::CorruptNextReplies(int n) { std::lock_guard lk(m_); corrupt_ = n; }
void SerialControllerSim::InjectBeforeNextReply(QByteArray bytes) { std::lock_guard lk(m_); inject_ = std::move(bytes); }
void SerialControllerSim::SetSplit(int chunk) { std::lock_guard lk(m_); split_ = chunk; }
void SerialControllerSim::RequestResendOnce() { std::lock_guard lk(m_); resendOnce_ = true; }
void SerialControllerSim::VanishAtImagePacket(int n) { std::lock_guard lk(m_); vanishAt_ = n; }
void SerialControllerSim::SetVersion(QByteArray text) { std::lock_guard lk(m_); version_ = std::move(text); }
void SerialControllerSim::SetMfrSeconds(std::uint32_t secs) { std::lock_guard lk(m_); mfrSeconds_ = secs; }
void SerialControllerSim::SetParameterHead(QByteArray head) { std::lock_guard lk(m_); paramHead_ = std::move(head); }

// The wake byte makes Run return from poll and close the master on its own thread instead of
// waiting up to 200 ms.
void SerialControllerSim::Vanish()
{
    {
        std::lock_guard lk(m_);
        vanishNow_ = true;
    }
    const char c = 0;
    [[maybe_unused]] auto n = write(wake_[1], &c, 1);
}

std::vector<SimRequest> SerialControllerSim::Requests() const { std::lock_guard lk(m_); return requests_; }
QByteArray SerialControllerSim::Image() const { std::lock_guard lk(m_); return image_; }
QByteArray SerialControllerSim::FirmwareBody() const { std::lock_guard lk(m_); return firmware_; }
int SerialControllerSim::ModuleType() const { std::lock_guard lk(m_); return module_; }
int SerialControllerSim::CpuType() const { std::lock_guard lk(m_); return cpu_; }
std::uint32_t SerialControllerSim::FirmwareLength() const { std::lock_guard lk(m_); return fwLength_; }
int SerialControllerSim::BadFrames() const { std::lock_guard lk(m_); return badFrames_; }

double SerialControllerSim::MeanTurnaroundMicros() const
{
    std::lock_guard lk(m_);
    return turnaroundCount_ ? turnaroundTotal_ / double(turnaroundCount_) : 0.0;
}

void SerialControllerSim::ResetTurnaround()
{
    std::lock_guard lk(m_);
    turnaroundTotal_ = 0;
    turnaroundCount_ = 0;
    lastReplyAt_ = {};
}

// Reads the slave's live termios, so it reflects whatever rate the opener set after the
// constructor.
int SerialControllerSim::DeviceRate() const
{
    termios t{};
    if (slave_ < 0 || tcgetattr(slave_, &t) != 0)
        return 0;
    return RateOfSpeed(cfgetospeed(&t));
}

// HandleRequest notifies cv_ after each recorded request; false means fewer than n arrived before
// the timeout.
bool SerialControllerSim::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lk(m_);
    return cv_.wait_for(lk, timeout, [&] { return requests_.size() >= n; });
}

// ---------------------------------------------------------------- controller end

void SerialControllerSim::Run()
{
    // The 200 ms poll timeout rechecks stop_ even if no wake byte arrives. Once the master is
    // closed, only the wake pipe is polled.
    while (!stop_) {
        int fd;
        {
            std::lock_guard lk(m_);
            if (vanishNow_) {
                vanishNow_ = false;
                if (master_ >= 0) {
                    close(master_);
                    master_ = -1;
                }
            }
            fd = master_;
        }
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd, POLLIN, 0}};
        const int nfds = fd >= 0 ? 2 : 1;
        if (poll(fds, nfds, 200) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN) {
            char drain[16];
            while (read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (nfds == 2 && (fds[1].revents & POLLIN)) {
            std::uint8_t buf[4096];
            const ssize_t n = read(fd, buf, sizeof buf);
            bool rateMatches;
            {
                std::lock_guard lk(m_);
                rateMatches = DeviceRate() == rate_;
            }
            // A line at the wrong rate delivers nothing usable.
            for (ssize_t i = 0; rateMatches && i < n; ++i)
                Feed(buf[i]);
        }
    }
}

// Bytes that cannot start a frame are shifted off one at a time: anything but 'K' first, anything
// but 'Q' second, or a length field under 20. A frame is complete once frame_ holds as many bytes
// as its length field. For example, length 25 carries 5 data bytes at offsets 17 to 21 (data
// length at 15 and 16). The checksum at 22 and 23 is the low 16 bits of the sum of bytes 0 to 21,
// and 0xAA sits at 24.
void SerialControllerSim::Feed(std::uint8_t b)
{
    frame_.append(char(b));
    // Keep the frame aligned on "KQ"; drop bytes until it is.
    while (!frame_.isEmpty()) {
        if (frame_[0] != 'K') {
            frame_.remove(0, 1);
            continue;
        }
        if (frame_.size() >= 2 && frame_[1] != 'Q') {
            frame_.remove(0, 1);
            continue;
        }
        if (frame_.size() >= 4 && U16(frame_, 2) < 20) {
            frame_.remove(0, 1);
            continue;
        }
        break;
    }
    if (frame_.size() < 4 || frame_.size() < U16(frame_, 2))
        return;
    const QByteArray f = frame_;
    frame_.clear();
    const int length = f.size();
    std::uint32_t sum = 0;
    for (int i = 0; i < length - 3; ++i)
        sum += std::uint8_t(f[i]);
    const int dataLength = U16(f, 15);
    if (std::uint8_t(f[length - 1]) != 0xAA || dataLength != length - 20) {
        std::lock_guard lk(m_);
        ++badFrames_;
        return;
    }
    SimRequest req;
    req.serial = U16(f, 6);
    req.fileId = U16(f, 8);
    req.command = std::uint8_t(f[10]);
    req.index = U16(f, 11);
    req.extra = std::uint8_t(f[13]);
    req.data = f.mid(17, dataLength);
    req.rate = DeviceRate();
    // A frame with a good trailer and length but a bad checksum is still answered, with command 0
    // and result 2, and is counted as bad but not recorded.
    if (U16(f, length - 3) != (sum & 0xFFFF)) {
        {
            std::lock_guard lk(m_);
            ++badFrames_;
        }
        WriteReply(req, SimReply{0, 2, {}, false});
        return;
    }
    HandleRequest(req);
}

// Turnaround counts only when a reply preceded this request, and lastReplyAt_ is cleared so each
// reply is counted once. A pending resend answers result 2 without calling the hook or Answer, and
// then silent_ is not applied.
void SerialControllerSim::HandleRequest(const SimRequest& req)
{
    SimReply reply;
    bool vanish = false;
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard lk(m_);
        if (lastReplyAt_ != std::chrono::steady_clock::time_point{}) {
            turnaroundTotal_ += double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now() - lastReplyAt_).count()) / 1000.0;
            ++turnaroundCount_;
            lastReplyAt_ = {};
        }
        requests_.push_back(req);
        cv_.notify_all();
        if (resendOnce_) {
            resendOnce_ = false;
            reply = SimReply{0, 2, {}, false};
        } else {
            std::optional<SimReply> hooked;
            if (hook_)
                hooked = hook_(req);
            reply = hooked ? *hooked : Answer(req);
            if (silent_)
                reply.silent = true;
        }
        vanish = req.command == 11 && req.index == vanishAt_;
        if (req.command == delayedCommand_)
            delay = delay_;
    }
    if (delay.count() > 0) {
        // Measured from the arrival of the request; the wait ends early when
        // the simulator is destroyed.
        std::unique_lock lk(m_);
        if (cv_.wait_for(lk, delay, [this] { return stop_.load(); }))
            return;
    }
    // The master closes before this packet is answered, so the requester sees the line go
    // mid-transfer.
    if (vanish) {
        CloseMaster();
        return;
    }
    if (!reply.silent)
        WriteReply(req, reply);
    // The reply goes out before rate_ changes, so only later requests must use the new rate. Code
    // 2 gives 38400, and any code of 5 or above gives 57600.
    if (req.command == 235 && reply.result == 1 && !req.data.isEmpty()) {
        static const int rates[] = {115200, 57600, 38400, 19200, 9600};
        const int code = std::uint8_t(req.data[0]);
        std::lock_guard lk(m_);
        rate_ = code < 5 ? rates[code] : 57600;
    }
}

// The controller's normal answer. Called with m_ held.
SimReply SerialControllerSim::Answer(const SimRequest& req)
{
    // Result defaults to 1 with the request's command echoed. A read-back prefers paramHead_, then
    // the head of the last complete image, then the model's default head.
    SimReply r{req.command, 1, {}, false};
    switch (req.command) {
    case 4:
        r.data = !paramHead_.isEmpty() ? paramHead_ : !screenHead_.isEmpty() ? screenHead_ : DefaultHead();
        break;
    case 15:
        imageCount_ = req.index;
        imageNext_ = 1;
        image_.clear();
        break;
    case 10:
        image_ = req.data;
        r.data = Index(0);
        break;
    case 11:
        // Only the next expected packet is appended. A repeated or out-of-order packet is still
        // acknowledged with its own index but adds nothing.
        if (req.index == imageNext_) {
            image_.append(req.data);
            ++imageNext_;
        }
        r.data = Index(req.index);
        if (req.index == imageCount_) {
            r.result = 171;
            // The whole image arrived: the controller now shows its screen.
            if (image_.size() >= qsizetype(sim::kScreenHeadSize))
                screenHead_ = image_.left(qsizetype(sim::kScreenHeadSize));
        }
        break;
    case 160:
        r.data = version_;
        break;
    case 161:
        r.data = req.data;  // echoes "baudrate"
        break;
    case 162:
        for (int shift = 24; shift >= 0; shift -= 8)
            r.data.append(char((mfrSeconds_ >> shift) & 0xFF));
        break;
    case 238:
        module_ = req.index;
        cpu_ = req.extra;
        firmware_.clear();
        break;
    case 236:
        fwCount_ = req.index;
        fwKey_ = req.fileId;
        fwNext_ = 1;
        // Big-endian 32 bits from the first four data bytes; shorter data gives 0.
        fwLength_ = req.data.size() >= 4 ? (std::uint32_t(U16(req.data, 0)) << 16) | U16(req.data, 2) : 0;
        firmware_.clear();
        break;
    case 237:
        // Packets must come in order and carry the key from the start request. The XOR byte comes
        // from that key: 0x1234 gives 0x40 | 0x04 = 0x44.
        if (req.index == fwNext_ && req.fileId == fwKey_) {
            const char x = char(((fwKey_ << 4) & 0xF0) | ((fwKey_ >> 10) & 0x0F));
            QByteArray plain = req.data;
            for (char& c : plain)
                c ^= x;
            firmware_.append(plain);
            ++fwNext_;
        }
        r.data = Index(req.index);
        if (req.index == fwCount_)
            r.result = 170;
        break;
    case 1:
    case 2:
    case 3:
    case 163:
    case 164:
    case 235:
        break;
    default:
        r = SimReply{0, 3, {}, false};  // unknown command
        break;
    }
    return r;
}

// The length field counts the whole frame: 10 header bytes, the data, 2 checksum bytes and the
// trailer. Two data bytes give 15. The checksum sums every byte before it, and a pending
// corruption adds one. Injected bytes are taken once and sent ahead of the frame.
void SerialControllerSim::WriteReply(const SimRequest& req, const SimReply& reply)
{
    QByteArray f("KQ");
    PutU16(f, std::uint16_t(reply.data.size() + 13));
    f.append(char(12));
    f.append(char(0));
    PutU16(f, req.serial);
    f.append(char(reply.command));
    f.append(char(reply.result));
    f.append(reply.data);
    std::uint32_t sum = 0;
    for (char c : f)
        sum += std::uint8_t(c);
    QByteArray prefix;
    {
        std::lock_guard lk(m_);
        if (corrupt_ > 0) {
            --corrupt_;
            ++sum;
        }
        prefix = std::exchange(inject_, QByteArray());
    }
    PutU16(f, std::uint16_t(sum & 0xFFFF));
    f.append(char(0xAA));
    WriteAll(prefix + f);
    std::lock_guard lk(m_);
    lastReplyAt_ = std::chrono::steady_clock::now();
}

// The master is reread before each chunk, so a Vanish during a split write stops the rest. On
// EAGAIN or EINTR, it waits up to 50 ms for room and retries the same chunk. Other write errors
// drop the remainder.
void SerialControllerSim::WriteAll(const QByteArray& bytes)
{
    int split;
    {
        std::lock_guard lk(m_);
        split = split_;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype chunk = split > 0 ? std::min<qsizetype>(split, bytes.size() - done) : bytes.size() - done;
        int fd;
        {
            std::lock_guard lk(m_);
            fd = master_;
        }
        if (fd < 0)
            return;
        const ssize_t n = write(fd, bytes.constData() + done, size_t(chunk));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                pollfd p{fd, POLLOUT, 0};
                poll(&p, 1, 50);
                continue;
            }
            return;
        }
        done += n;
        if (split > 0 && done < bytes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
