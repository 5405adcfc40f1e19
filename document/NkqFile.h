// The document of one screen: panel parameters, power and brightness
// schedules, how its controller is reached over Ethernet, and up to 20
// programs. Stored as a ".kq3" project file and compiled into one display
// image. Members are public; the editor and the compiler use them directly.
#pragma once

#include "document/ImageError.h"
#include "document/NStream.h"

#include <QDomElement>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class NkqProgram;
class QXmlStreamWriter;

// How the screen's controller is reached. A new record holds the defaults
// of its field table (NkqFileFields.h).
struct NETHERNETTYPE {
    NETHERNETTYPE();

    std::int32_t mode{}; // 0 UDP broadcast, 1 TCP to hostAddr
    QString hostAddr;
    QString routerAddr;
    QString netMark;

    friend bool operator==(const NETHERNETTYPE&, const NETHERNETTYPE&) = default;
};

class NkqFile {
public:
    static constexpr unsigned kMaxPrograms = 20;

    // A new screen with the defaults and a fresh image id; path, dir and
    // fileName stay empty.
    NkqFile();
    ~NkqFile();
    NkqFile(const NkqFile&) = delete;
    NkqFile& operator=(const NkqFile&) = delete;

    // Opens the screen at `path`: when a file exists there it is read without
    // applying the defaults first (attributes the file lacks are 0); when none
    // exists the screen takes the defaults and is written there on first save.
    // Returns null and sets *error (naming the file and line) when the file
    // cannot be read, is not well-formed or holds a value that does not convert.
    static std::unique_ptr<NkqFile> Open(const QString& path, QString* error = nullptr);
    // Reads a project file's text as if it were stored at `path`.
    static std::unique_ptr<NkqFile> FromXml(const QByteArray& xml, const QString& path, QString* error = nullptr);

    // The settings the `screen` element carries (all but path, programs,
    // imageId, dir and fileName) are listed, with their defaults, in the
    // field table (NkqFileFields.h); the constructors apply it.
    QString path;
    std::vector<std::unique_ptr<NkqProgram>> programs;
    std::uint32_t type{};
    std::uint32_t preview{};
    std::uint32_t width{};
    std::uint32_t height{};
    std::uint32_t imageId = 0;
    QString dir;      // ends with a separator
    QString fileName; // with extension
    NETHERNETTYPE ethernet;
    bool use138{};
    std::uint8_t color{}; // 0 one colour, 1 two colours
    bool dataPola{};
    bool dataMirror{};
    bool OEPola{};
    bool useTiming{};
    bool lumiUse0{};
    bool lumiUse1{};
    bool lumiUse2{};
    std::uint32_t scanMode{};
    std::uint32_t startTime{};
    std::uint32_t stopTime{};
    std::uint32_t lumiTime0{};
    std::uint32_t lumiTime1{};
    std::uint32_t lumiTime2{};
    std::uint32_t lumiMode{};
    std::uint32_t lumiDef{};
    std::uint32_t lumiValue0{};
    std::uint32_t lumiValue1{};
    std::uint32_t lumiValue2{};
    std::uint32_t ghosting{};
    std::uint32_t frequency{};
    std::uint32_t optimize{};
    std::uint32_t btnSetting{};
    std::uint32_t clkdelay{};
    std::uint32_t strdelay{};

    // Sets every default of a new screen (lumiUse0..2 keep their values).
    void UseDefaultParams();

    // Reads a project file's element tree into this document. Returns false
    // with *error set on a value that does not convert; the document may then
    // hold part of the file, so callers read into a fresh document.
    bool ExtractParams(const QDomNode& node, QString* error = nullptr);

    // A copy of the whole screen with its programs and regions, every value
    // and text as it is (also those the project file cannot carry), sharing
    // nothing with this one.
    std::unique_ptr<NkqFile> Copy() const;

    // The project file's bytes (UTF-8 XML).
    QByteArray ToXml() const;
    // How many more bytes the project file can take and still be read
    // (negative when it is beyond that already): what is added to the
    // project is checked against it, as the save checks the whole.
    qint64 Room() const;
    // Writes the project file atomically; an existing file is replaced only
    // when the whole new one has been written.
    bool SaveToFile(const QString& filePath, QString* error = nullptr) const;
    // Writes `bytes`, a document's ToXml, as SaveToFile does: refused when
    // empty or beyond what the reader opens. Touches no document, so it may
    // run on any thread.
    static bool WriteXml(const QString& filePath, const QByteArray& bytes, QString* error = nullptr);
    bool Save(QString* error = nullptr) const { return SaveToFile(dir + fileName, error); }
    // Saves under a new name in `dir`, then deletes the old file. False, with
    // nothing changed, when that name exists already (or is the current one)
    // or the save fails.
    bool Rename(const QString& newName, QString* error = nullptr);

    // Appends the whole display image at the stream's position. Region data
    // and border data must be compiled already. Writes nothing and returns
    // false when the document does not fit the image layout.
    bool CreateData(NStream& out, ImageError* error = nullptr) const;

    unsigned GetProgramCount() const { return unsigned(programs.size()); }
    // Appends a new program with the defaults, or returns null at 20 programs.
    NkqProgram* AddProgram();
    NkqProgram* GetProgram(unsigned index) const;
    void SwapProgram(unsigned a, unsigned b);
    // Takes the program out of the list and hands it back (null when absent);
    // discarding the result destroys it.
    std::unique_ptr<NkqProgram> RemoveProgram(NkqProgram* program);
    int IndexOf(const NkqProgram* program) const;

    // Clamp to the model's limits (see NkqFile.cpp).
    void SetWidth(std::uint32_t w);
    void SetHeight(std::uint32_t h);

    // Lookups in the controller model table for `type`; empty/0 when unknown.
    QString GetCardName() const;
    std::uint32_t GetMaxPixels() const;
    std::uint32_t GetMaxWidth() const;
    std::uint32_t GetMaxHeight() const;
    std::uint32_t GetMaxRegions() const;
    std::uint8_t GetCommFlags() const;
    std::uint8_t GetFontSizeCount() const;

    // A fresh image id 0..65534 from the one per-process generator; two calls
    // in a row never give the same id.
    static std::uint32_t NextImageId();

private:
    struct PathOnly {};
    NkqFile(const QString& filePath, PathOnly);
    void SetPath(const QString& filePath);
    bool ReadScreen(const QDomElement& element, QString* error);
};
