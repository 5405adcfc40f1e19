// Packing a plain firmware image: the head, the scrambled body, writing the
// file in place, and the packer window's refusals.
#include "tests/firmware/TestSupport.h"

#include "comm/widgets/firmware/TcreateBinForm.h"
#include "document/NCardType.h"
#include "comm/firmware/FirmwarePacker.h"
#include "document/FileRead.h"
#include "lanpost/TransferSizes.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace firmware;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns a byte array into a vector of unsigned bytes, so gtest compares and prints the bytes as
// numbers rather than as chars.
Bytes ToBytes(const QByteArray& a)
{
    return Bytes(a.begin(), a.end());
}

// Fills n bytes with (i*7+3) mod 256. Since 7 is odd, each run of 256 consecutive bytes holds
// every value once (byte 0 is 3, byte 1 is 10), so a byte moved to the wrong place changes what is
// compared.
QByteArray Counting(int n)
{
    QByteArray a(n, 0);
    for (int i = 0; i < n; ++i)
        a[i] = char((i * 7 + 3) & 0xFF);
    return a;
}

// Undoes the scrambling as a controller does: exchange the blocks back, XOR
// with the key, apply the inverse table.
QByteArray Unscramble(QByteArray body)
{
    // The inverse built below is well defined only because the table is a permutation, which
    // TableIsAPermutation checks; each table output maps back to the input that produced it.
    const auto& t = SubstitutionTable();
    std::array<std::uint8_t, 256> inverse{};
    for (int v = 0; v < 256; ++v)
        inverse[t[v]] = std::uint8_t(v);
    // The key comes from the body's own length, the same value the packer used, because the head
    // is not part of what is passed here.
    const std::uint8_t k = BodyKey(std::uint32_t(body.size()));
    const qsizetype m = ExchangeLength(k);
    // Swapping the same pairs again undoes a swap, so this loop repeats the exchange. The i + m
    // bound keeps both partners inside the body: a 100-byte body with m = 106 swaps nothing.
    for (qsizetype i = 0; i < m && i + m < body.size(); ++i)
        std::swap(body[i], body[i + m]);
    // The XOR is removed before the inverse table is applied, which is the reverse of the order in
    // which the two are combined when scrambling.
    for (auto& c : body)
        c = char(inverse[std::uint8_t(c) ^ k]);
    return body;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // This uses EXPECT rather than ASSERT because gtest's fatal assertions are only allowed in
    // functions returning void. A failed open gives an empty array, which then fails the caller's
    // size checks.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal failure here returns only from this helper; the calling test goes on and fails at
    // its own checks of the packed file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// US English locale whose date format uses '/'. It is passed to EncryptFile so that the packed
// date does not depend on the machine's locale.
const QLocale kSlashLocale(QLocale::English, QLocale::UnitedStates);

} // namespace

TEST(FirmwarePacker, TableIsAPermutation)
{
    const auto& t = SubstitutionTable();
    // A 256-entry table holding 256 distinct values contains every byte value exactly once, so
    // substitution loses nothing and can be inverted.
    EXPECT_EQ(std::set<std::uint8_t>(t.begin(), t.end()).size(), 256u);
}

TEST(FirmwarePacker, FileIsReplacedByHeadAndScrambledImage)
{
    // 256 bytes 0..255: key 1, blocks of 1 byte, so bytes 0 and 1 change places.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    QByteArray plain(256, 0);
    for (int i = 0; i < 256; ++i)
        plain[i] = char(i);
    WriteAll(path, plain);

    QString error;
    // The third argument is the CPU number and the fourth is the module number. The date is fixed
    // so that the head can be compared byte for byte.
    ASSERT_TRUE(EncryptFile(path, QStringLiteral("V3.00"), 3, 10, &error, QDate(2012, 5, 12), kSlashLocale))
        << error.toStdString();
    const QByteArray packed = ReadAll(path);
    // 256 body bytes plus the 20-byte head.
    ASSERT_EQ(packed.size(), 276);

    const Bytes head = {'K', 'Q', 'V', '3', '.', '0', '0', '2', '0', '1', '2', '/',
                        '0', '5', '/', '1', '2', 0x00, 0x0A, 0x03};
    // Head layout shown by this case: two magic bytes, five bytes of version, ten bytes of date, a
    // zero byte, the module (10 = 0x0A) and the CPU (3).
    EXPECT_EQ(ToBytes(packed.left(20)), head);
    // T[0] = 0x88, T[1] = 0x24, T[2] = 0xDA, T[255] = 0x62, each XOR 1; 0 and 1 exchanged.
    EXPECT_EQ(std::uint8_t(packed[20]), 0x25);
    EXPECT_EQ(std::uint8_t(packed[21]), 0x89);
    EXPECT_EQ(std::uint8_t(packed[22]), 0xDB);
    EXPECT_EQ(std::uint8_t(packed[275]), 0x63);
    // Round trip: once unscrambled, everything after the head equals the original file.
    EXPECT_EQ(Unscramble(packed.mid(20)), plain);

    // The head reads back through the codec every reader uses.
    const auto parsed = lanpost::FirmwareHead::Parse(std::span(
        reinterpret_cast<const std::uint8_t*>(packed.constData()), std::size_t(packed.size())));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->HasMagic());
    EXPECT_EQ(parsed->VersionText(), "V3.00");
    EXPECT_EQ(parsed->DateText(), "2012/05/12");
}

TEST(FirmwarePacker, KeyAndBlockExchangeFollowTheImageLength)
{
    // Each case gives the expected key and how many leading bytes swap with the bytes m further
    // on. For example, 511 = 0x1FF gives the key 0x01 ^ 0xFF = 0xFE.
    struct Case {
        int size;
        std::uint8_t key;
        int exchanged; // pairs that change places
    };
    const Case cases[] = {
        {1000, 0xEB, 249}, // 0x3E8: 0x03 ^ 0xE8; m = 235 + 14
        {256, 0x01, 1},
        {257, 0x00, 0},    // 0x101: the bytes XOR to 0, nothing moves
        {511, 0xFE, 242},  // m = 269 > 511 / 2: only the pairs inside the image
        {100, 0x64, 0},    // m = 106 > 100: nothing to exchange
        {0, 0x00, 0},
    };
    const auto& t = SubstitutionTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray plain = Counting(c.size);
        EXPECT_EQ(BodyKey(std::uint32_t(c.size)), c.key);
        QByteArray body = plain;
        // The body is scrambled in place; the size check after it shows that the length is kept.
        ScrambleBody(std::span(reinterpret_cast<std::uint8_t*>(body.data()), std::size_t(body.size())));
        ASSERT_EQ(body.size(), plain.size());
        const int m = int(ExchangeLength(c.key));
        // This works out the expected source of each output byte. Positions below exchanged take
        // from i + m, positions from m up to m + exchanged take from i - m, and the rest stay put.
        // For 1000 bytes with m = 249, bytes 0..248 and 249..497 trade places and 498..999 stay.
        for (int i = 0; i < c.size; ++i) {
            int from = i;
            if (i < c.exchanged)
                from = i + m;
            else if (i >= m && i - m < c.exchanged)
                from = i - m;
            // Substitution and XOR act on each byte alone, so the expected value is the same
            // wherever the byte ended up.
            ASSERT_EQ(std::uint8_t(body[i]), std::uint8_t(t[std::uint8_t(plain[from])] ^ c.key)) << "byte " << i;
        }
        // Size 0 is included: an empty body passes through scrambling and unscrambling unchanged.
        EXPECT_EQ(Unscramble(body), plain);
    }
}

TEST(FirmwarePacker, HeadFields)
{
    struct Case {
        QString version;
        std::int64_t cpu, module;
        Bytes version5;
        std::uint8_t b18, b19;
    };
    // The version is cut or zero-padded to five bytes: "V3.00.17" keeps "V3.00", "V3" is followed
    // by three zeros, and an empty version gives five zeros. CPU -1 becomes 0xFF, and module 266
    // (0x10A) becomes 0x0A.
    const Case cases[] = {
        {QStringLiteral("V3.00"), 3, 10, {0x56, 0x33, 0x2E, 0x30, 0x30}, 0x0A, 0x03},
        {QStringLiteral("V3"), 0, 0, {0x56, 0x33, 0, 0, 0}, 0x00, 0x00},
        {QStringLiteral("V3.00.17"), 255, 17, {0x56, 0x33, 0x2E, 0x30, 0x30}, 0x11, 0xFF},
        {QString(), -1, 266, {0, 0, 0, 0, 0}, 0x0A, 0xFF}, // low 8 bits only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        const auto bytes = MakeHead(c.version, QDate(2024, 1, 2), QLatin1Char('/'), c.cpu, c.module).Encode();
        // Bytes 2 to 6 hold the version, and byte 17 stays zero in every case.
        EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 7), c.version5);
        EXPECT_EQ(bytes[17], 0);
        EXPECT_EQ(bytes[18], c.b18);
        EXPECT_EQ(bytes[19], c.b19);
    }
}

TEST(FirmwarePacker, DateUsesTheUsersSeparator)
{
    // Month and day are zero-padded to two digits, with the given separator between year, month
    // and day.
    EXPECT_EQ(PackingDateText(QDate(2012, 5, 12), QLatin1Char('/')), QByteArray("2012/05/12"));
    EXPECT_EQ(PackingDateText(QDate(2012, 5, 12), QLatin1Char('-')), QByteArray("2012-05-12"));
    // DateSeparator takes the separator from the locale's date format; these three locales give
    // '-', '.' and '/'.
    EXPECT_EQ(DateSeparator(QLocale(QLocale::Swedish, QLocale::Sweden)), QLatin1Char('-'));
    EXPECT_EQ(DateSeparator(QLocale(QLocale::German, QLocale::Germany)), QLatin1Char('.'));
    EXPECT_EQ(DateSeparator(kSlashLocale), QLatin1Char('/'));
}

// A file that packs into one larger than a transfer carries is refused and
// left as it was; the largest that fits packs into a file lanpost sends.
TEST(FirmwarePacker, PackedFileIsNeverLargerThanATransferCarries)
{
    QTemporaryDir dir;
    // This is the largest plain image that still fits: the transfer limit minus the 20-byte head.
    // The loop tries the limit itself, one byte over and twenty bytes over.
    const qint64 largestBody = qint64(lanpost::kMaxFirmwareSize - lanpost::kFirmwareHeadSize);
    for (const qint64 size : {largestBody, largestBody + 1, largestBody + 20}) {
        SCOPED_TRACE(size);
        const QString path = dir.filePath(QStringLiteral("fw%1.bin").arg(size));
        const QByteArray plain(size, '\x33');
        WriteAll(path, plain);
        QString error;
        const bool packed = EncryptFile(path, QStringLiteral("V3.00"), 0, 10, &error);
        if (size <= largestBody) {
            ASSERT_TRUE(packed) << error.toStdString();
            // The packed file is read back as firmware by the reader used for sending, and its
            // size comes out exactly at the limit.
            const fileread::Result read = fileread::Read(path, fileread::Kind::Firmware);
            ASSERT_TRUE(read.Ok()) << read.error.toStdString();
            EXPECT_EQ(read.bytes.size(), size + 20);
        } else {
            EXPECT_FALSE(packed) << "packed into a file no transfer carries";
            EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
            // Whole contents are compared, so a refused file must not be rewritten even in part.
            EXPECT_TRUE(ReadAll(path) == plain) << "the file was changed";
        }
    }
}

TEST(FirmwarePacker, UnreadableSourceLeavesNothingBehind)
{
    QTemporaryDir dir;
    // The parent folder "none" does not exist, so opening fails; the last check shows that no file
    // was created at that path.
    const QString missing = dir.filePath(QStringLiteral("none/fw.bin"));
    QString error;
    EXPECT_FALSE(EncryptFile(missing, QStringLiteral("V3.00"), 0, 10, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}

class PackerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Refusals are recorded instead of being shown, and the form is shown so that isVisible
        // tells whether a button closed it.
        form.showMessage = [this](const QString& t) { messages.push_back(t); };
        form.show();
    }
    QTemporaryDir dir;
    TcreateBinForm form;
    std::vector<QString> messages;
};

TEST_F(PackerWindow, StartsWithItsStoredValues)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("createBinForm"));
    // There are eighteen module types, with index 10 selected at start; each item's text is the
    // name of the card type with the same number.
    EXPECT_EQ(form.moduleType->count(), 18);
    EXPECT_EQ(form.moduleType->currentIndex(), 10);
    EXPECT_EQ(form.moduleType->itemText(11), FindCardType(11)->name);
    EXPECT_FALSE(form.moduleType->itemText(9).isEmpty());
    EXPECT_EQ(form.version->text(), QStringLiteral("V3.00"));
    EXPECT_EQ(form.MoneyEdit1->value(), 0.0);
    // AdvGlowButton1 packs, and AdvGlowButton2 closes without packing, as the tests below show.
    EXPECT_EQ(form.AdvGlowButton1->text(), QStringLiteral("确定"));
    EXPECT_EQ(form.AdvGlowButton2->text(), QStringLiteral("取消"));
}

TEST_F(PackerWindow, RefusesAPathThatNamesNoFile)
{
    // An empty path, a file that does not exist and a folder each give the same single message,
    // leave the window open and create no file.
    const QString paths[] = {QString(), dir.filePath(QStringLiteral("missing.bin")), dir.path()};
    for (const QString& p : paths) {
        SCOPED_TRACE(p.toStdString());
        messages.clear();
        form.sourceFile->setText(p);
        form.AdvGlowButton1->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], QStringLiteral("请选择需要转换的文件！"));
        EXPECT_TRUE(form.isVisible());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.bin"))));
}

TEST_F(PackerWindow, PacksWithTheFieldValuesAndCloses)
{
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    const QByteArray plain = Counting(1000);
    WriteAll(path, plain);
    form.sourceFile->setText(path);
    // Index 10 becomes the module byte (0x0A at offset 18), and the spin-box value becomes the CPU
    // byte (3 at offset 19).
    form.moduleType->setCurrentIndex(10);
    form.MoneyEdit1->setValue(3.9); // truncated toward zero
    form.AdvGlowButton1->click();

    // Success shows no message and hides the window.
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(form.isVisible());
    const QByteArray packed = ReadAll(path);
    ASSERT_EQ(packed.size(), 1020);
    EXPECT_EQ(packed.left(7), QByteArray("KQV3.00"));
    EXPECT_EQ(std::uint8_t(packed[18]), 0x0A);
    EXPECT_EQ(std::uint8_t(packed[19]), 0x03);
    EXPECT_EQ(Unscramble(packed.mid(20)), plain);

    // Fields keep their values for the next showing; packing again puts a
    // second head in front of the packed file.
    form.show();
    EXPECT_EQ(form.sourceFile->text(), path);
    // The window does not look for an existing head, so the 1020-byte file grows to 1040.
    form.AdvGlowButton1->click();
    EXPECT_EQ(ReadAll(path).size(), 1040);

    form.show();
    // Cancel closes the window and leaves the file as it was.
    form.AdvGlowButton2->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadAll(path).size(), 1040);
}
