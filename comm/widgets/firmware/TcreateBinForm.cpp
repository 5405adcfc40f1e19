/*
 * Provides a small modeless form that packs a firmware image. The user picks a .bin file, a module
 * type, a version text and a CPU number, and the confirm button passes them to
 * firmware::EncryptFile through EncryptFileA. Errors are shown through showMessage and leave the
 * form open, while success closes it.
 */
#include "comm/widgets/firmware/TcreateBinForm.h"

#include "comm/widgets/NoDefaultButton.h"

#include "document/NCardType.h"
#include "comm/firmware/FirmwarePacker.h"
#include "ui/FileDialogs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The combo holds module types 0 to 17 and its index is passed on as the module type, so item
// order must stay type order.
constexpr int kModuleCount = 18;
// Module type 10 is preselected when the form is built.
constexpr int kStartModule = 10;
} // namespace

QString TcreateBinForm::ModuleName(int type)
{
    if (const NCARDTYPE* card = FindCardType(std::uint32_t(type)))
        return card->name;
    // Types absent from the card table get a zero-padded two-digit name, so type 7 becomes LC-07.
    return QStringLiteral("LC-%1").arg(type, 2, 10, QLatin1Char('0'));
}

TcreateBinForm::TcreateBinForm(QWidget* parent) : QDialog(parent)
{
    commui::NoDefaultButton(*this);
    setObjectName(QStringLiteral("createBinForm"));
    setWindowTitle(QStringLiteral("createBinForm"));
    setModal(false);

    sourceFile = new QLineEdit(this);
    sourceFile->setObjectName(QStringLiteral("sourceFile"));
    browse = new QPushButton(QStringLiteral("..."), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(sourceFile, 1);
    fileRow->addWidget(browse);

    moduleType = new QComboBox(this);
    moduleType->setObjectName(QStringLiteral("moduleType"));
    for (int i = 0; i < kModuleCount; ++i)
        moduleType->addItem(ModuleName(i));
    moduleType->setCurrentIndex(kStartModule);

    version = new QLineEdit(QStringLiteral("V3.00"), this);
    version->setObjectName(QStringLiteral("version"));

    MoneyEdit1 = new QDoubleSpinBox(this);
    MoneyEdit1->setObjectName(QStringLiteral("MoneyEdit1"));
    MoneyEdit1->setDecimals(2);
    // MoneyEdit1 is the field labelled CPU; it accepts values within plus or minus 1e9 with two
    // decimals.
    MoneyEdit1->setRange(-1e9, 1e9);
    MoneyEdit1->setValue(0);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文件"), fileRow);
    form->addRow(QStringLiteral("型号"), moduleType);
    form->addRow(QStringLiteral("版本"), version);
    form->addRow(QStringLiteral("CPU"), MoneyEdit1);

    AdvGlowButton1 = new QPushButton(QStringLiteral("确定"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton2 = new QPushButton(QStringLiteral("取消"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(AdvGlowButton2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    showMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, &QDialog::close);
}

void TcreateBinForm::Browse()
{
    // The file dialog opens at the path already typed; cancelling leaves the field unchanged.
    const QString path = ui::OpenFileName(this, QString(), sourceFile->text(), QStringLiteral("BIN( *.bin )"));
    if (!path.isEmpty())
        sourceFile->setText(path);
}

bool TcreateBinForm::EncryptFileA(const QString& path, const QString& versionText, std::int64_t cpuType,
                                  std::int64_t module, QString* error)
{
    return firmware::EncryptFile(path, versionText, cpuType, module, error);
}

void TcreateBinForm::AdvGlowButton1Click()
{
    const QString path = sourceFile->text();
    const QFileInfo info(path);
    // An empty path, a missing file or a directory all stop here, before any packing.
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        showMessage(QStringLiteral("请选择需要转换的文件！"));
        return;
    }
    QString error;
    // The cpu field is truncated toward zero.
    if (!EncryptFileA(path, version->text(), std::int64_t(MoneyEdit1->value()), moduleType->currentIndex(), &error)) {
        showMessage(QStringLiteral("文件转换失败：") + error);
        return;
    }
    // Only a successful pack closes the form; the second button closes it without packing.
    close();
}
