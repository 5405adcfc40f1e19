// The firmware packer of the maker mode: turns a plain firmware image into a
// firmware file (head + scrambled image) in place. Its texts are shown as
// stored; they are not translated. Created once, shown modeless; it keeps its
// field values between showings and closes itself after packing a file.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

class TcreateBinForm : public QDialog {
public:
    explicit TcreateBinForm(QWidget* parent = nullptr);

    // Packs the file at `path` (cpu and module types keep their low 8 bits).
    // False when the file could not be read or written; *error says why.
    static bool EncryptFileA(const QString& path, const QString& version, std::int64_t cpuType,
                             std::int64_t moduleType, QString* error = nullptr);

    // The "确定" button.
    void AdvGlowButton1Click();

    // Shows a message; a plain message box unless a test replaces it.
    std::function<void(const QString& text)> showMessage;

    QLineEdit* sourceFile = nullptr;
    QPushButton* browse = nullptr;
    QComboBox* moduleType = nullptr;
    QLineEdit* version = nullptr;
    QDoubleSpinBox* MoneyEdit1 = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;

    // Name shown for module type 9, which the controller model table lacks.
    static QString ModuleName(int moduleType);

private:
    void Browse();
};
