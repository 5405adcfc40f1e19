/*
 * Exports a display image to a listed drive or a chosen folder through a
 * sending::ExportFileSession. The image is either given ready to the first constructor or built by
 * the build thread from a compiler; the build thread's answer and the writer's answer both reach
 * WndProc through the platform window created in Build. Writing to a selected entry runs on the
 * writer's thread while writing_ keeps the session's controls disabled and makes done() refuse to
 * close; Exported clears it, re-enables them and reports the result. ShowState derives the enabled
 * flags and the progress bar from Busy(), writing_ and whether the session holds an image.
 */
#include "comm/widgets/send/TExportFileForm.h"

#include "comm/widgets/NoDefaultButton.h"

#include "comm/widgets/send/BuildRequests.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NStream.h"
#include "display/pipeline/NCreateDataThread.h"
#include "ui/DateTimeFields.h"
#include "ui/DirectionMarks.h"
#include "ui/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Pixels added to or taken from the window's fixed height when the time rows are shown or hidden.
constexpr int kTimeRowsHeight = 40;
// The writer's answer; the build thread's answers have other numbers.
constexpr platform::UINT kExportWritten = platform::WM_USER + 50;

} // namespace

TExportFileForm::TExportFileForm(const NStream& image, NSetting& settings, NLanguage& language, QWidget* parent,
                                 sending::ExportServices services)
    : QDialog(parent), language_(language)
{
    // Build creates session_, so the image can only be handed over after it.
    Build(settings, std::move(services));
    session_->SetImage(image.Bytes());
    ShowState();
}

TExportFileForm::TExportFileForm(std::shared_ptr<IScreenCompiler> compiler, NCreateDataThread& buildThread,
                                 NSetting& settings, NLanguage& language, QWidget* parent,
                                 sending::ExportServices services)
    : QDialog(parent), language_(language)
{
    Build(settings, std::move(services));
    // building_ is true only when there is a compiler and the thread took the request; otherwise
    // the session has no image and export stays disabled. The answer goes to window_, which Build
    // has already created.
    building_ = compiler && PostBuildRequest(buildThread, std::move(compiler), window_->Handle(), 0);
    ShowState();
}

void TExportFileForm::Build(NSetting& settings, sending::ExportServices services)
{
    // The build thread's and the writer's answers come to this window.
    window_ = std::make_unique<platform::QtWindow>(
        this, [this](platform::UINT m, platform::WPARAM w, platform::LPARAM l) { return WndProc(m, w, l); });
    commui::NoDefaultButton(*this);
    setObjectName(QStringLiteral("TExportFileForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(language_.GetParam(QStringLiteral("ExportToUDisk")));

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid silver; border-radius: 6px; }"));
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);

    exportFile = new QPushButton(language_.GetParam(QStringLiteral("ExportFile")), group);
    exportFile->setObjectName(QStringLiteral("exportFile"));
    exportFile->setFixedSize(316, 30);
    grid->addWidget(exportFile, 0, 0, 1, 4);

    driveLabel = new QLabel(language_.GetParam(QStringLiteral("Device")), group);
    driveList = new QComboBox(group);
    driveList->setObjectName(QStringLiteral("driveList"));
    driveList->setMinimumWidth(131);
    // Mount paths and folders are longer than drive letters were.
    driveList->setMinimumContentsLength(20);
    // The combo box is at least 20 characters wide and does not grow with long entries.
    driveList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    updateDriveList = new QPushButton(language_.GetParam(QStringLiteral("DetectDevice")), group);
    updateDriveList->setObjectName(QStringLiteral("updateDriveList"));
    chooseFolder = new QPushButton(language_.GetParam(QStringLiteral("ChooseFolder")), group);
    chooseFolder->setObjectName(QStringLiteral("chooseFolder"));
    grid->addWidget(driveLabel, 1, 0);
    grid->addWidget(driveList, 1, 1);
    grid->addWidget(updateDriveList, 1, 2);
    grid->addWidget(chooseFolder, 1, 3);

    // Two lines are kept for the note, so that it never changes the
    // window's height (the time option grows and shrinks it).
    driveNote = new QLabel(group);
    driveNote->setObjectName(QStringLiteral("driveNote"));
    driveNote->setWordWrap(true);
    driveNote->setMinimumHeight(2 * driveNote->fontMetrics().lineSpacing());
    driveNote->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    driveNote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(driveNote, 2, 0, 1, 4);

    ExportTimeFile = new QCheckBox(language_.GetParam(QStringLiteral("AdjustTime")), group);
    ExportTimeFile->setObjectName(QStringLiteral("ExportTimeFile"));
    grid->addWidget(ExportTimeFile, 3, 0, 1, 4);

    AdjustTime = ui::NewDateTimeField<QDateTimeEdit>(group, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    AdjustTime->setObjectName(QStringLiteral("AdjustTime"));
    // The clock file holds unsigned 32-bit seconds after 1970.
    AdjustTime->setDateTimeRange(QDateTime(QDate(1970, 1, 1), QTime(0, 0)),
                                 QDateTime(QDate(2106, 2, 7), QTime(6, 28, 15)));
    GetSystemTime = new QPushButton(language_.GetParam(QStringLiteral("GetSystemTime")), group);
    GetSystemTime->setObjectName(QStringLiteral("GetSystemTime"));
    grid->addWidget(AdjustTime, 4, 0, 1, 3);
    grid->addWidget(GetSystemTime, 4, 3);
    progress = new QProgressBar(group);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setFixedHeight(12);
    progress->setTextVisible(false);
    grid->addWidget(progress, 5, 0, 1, 4);
    grid->setRowStretch(6, 1);  // room the time rows leave free stays below them
    // The time rows stay hidden until the time option is ticked, which shows them and enlarges the
    // window by kTimeRowsHeight.
    AdjustTime->setVisible(false);
    GetSystemTime->setVisible(false);

    // The session gets the dialog's language and the settings' temporary folder before it is
    // created.
    services.language = &language_;
    services.scratchDir = settings.tempDir;
    session_ = std::make_unique<sending::ExportFileSession>(std::move(services));
    ListDrives();
    AdjustTime->setDateTime(session_->adjustTime);

    connect(exportFile, &QPushButton::clicked, this, [this] { exportFileClick(); });
    connect(updateDriveList, &QPushButton::clicked, this, [this] { updateDriveListClick(); });
    connect(chooseFolder, &QPushButton::clicked, this, [this] { chooseFolderClick(); });
    connect(ExportTimeFile, &QCheckBox::toggled, this, [this] { ExportTimeFileClick(); });
    connect(GetSystemTime, &QPushButton::clicked, this, [this] { GetSystemTimeClick(); });
    // ShowDrives blocks this signal while it refills the list, so only the user's choice of entry
    // reaches Select.
    connect(driveList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                session_->Select(index);
                driveList->setToolTip(driveList->currentText());
            });

    adjustSize();
    // From here on the height only changes through setFixedHeight in ExportTimeFileClick.
    setFixedSize(sizeHint().width(), sizeHint().height());
}

TExportFileForm::~TExportFileForm()
{
    // A write under way ends first (done() keeps the window open meanwhile;
    // here the owner destroys it regardless).
    writer_ = {};
    // The answer window goes after the writer, which posts its answer to this window's handle.
    window_.reset();
}

platform::LRESULT TExportFileForm::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM)
{
    if (msg == kExportWritten) {
        // Take yields the writer's result; an empty result leaves the dialog as it is.
        if (const std::optional<sending::ExportResult> result = writer_.Take())
            Exported(*result);
        return 0;
    }
    // Any other message is offered to the build answer; 0 is returned whether or not it was one.
    TakeBuildAnswer(
        msg, wParam,
        [this](const CreateDataParams& r) {
            // Cleared before ShowState, so export becomes enabled once the image is set.
            building_ = false;
            // Shares the stream's bytes; the record and its stream go when
            // this returns.
            session_->SetImage(r.stream->Bytes());
            ShowState();
        },
        [this](const CreateDataParams& r) {
            building_ = false;
            buildError_ = r.error;
            ShowState();
            // The error goes to the balloon when one is set, else to a message box, and is not
            // shown when empty; the dialog is rejected in every failure case.
            if (showBalloon && !r.error.isEmpty())
                showBalloon(r.error);
            else if (!r.error.isEmpty())
                QMessageBox::warning(this, windowTitle(), r.error);
            reject();
        });
    return 0;
}

void TExportFileForm::ShowState()
{
    const bool busy = Busy();
    // Export needs both an idle dialog and an image.
    exportFile->setEnabled(!busy && session_->HasImage());
    // These controls are disabled only while writing, not while the image is still being built.
    for (QWidget* w : std::initializer_list<QWidget*>{driveList, updateDriveList, chooseFolder, ExportTimeFile,
                                                      AdjustTime, GetSystemTime})
        w->setEnabled(!writing_);
    // A running bar while busy, empty otherwise.
    progress->setRange(0, busy ? 0 : 1);
    progress->setValue(0);
}

void TExportFileForm::done(int result)
{
    // Close requests are refused while writing; Exported clears writing_ before it calls accept(),
    // so that call goes through.
    if (writing_)
        return;
    QDialog::done(result);
}


void TExportFileForm::ListDrives()
{
    session_->ListDrives();
    ShowDrives();
}

void TExportFileForm::ShowDrives()
{
    {
        // Without the blocker, clear() and addItems would emit currentIndexChanged and change the
        // session's selection; this is why the tooltip is set again after the block.
        const QSignalBlocker block(driveList);
        driveList->clear();
        // Paths keep their reading order beside a right-to-left word.
        driveList->addItems(session_->DriveTexts(&ui::LeftToRightRun));
        // Selected() may be -1, leaving no entry current.
        driveList->setCurrentIndex(session_->Selected());
    }
    driveList->setToolTip(driveList->currentText());
    // The note tells why the list is empty; a folder chosen fills it.
    driveNote->setText(driveList->count() == 0 ? language_.GetParam(QStringLiteral("NoDriveFound")) : QString());
}

void TExportFileForm::chooseFolderClick()
{
    // Starts in the home folder until a folder has been chosen.
    const QString start = session_->Folder().isEmpty() ? QDir::homePath() : session_->Folder();
    const QString path =
        ui::ExistingFolder(this, language_.GetParam(QStringLiteral("ChooseExportFolder")), start);
    // Cancelling the folder choice leaves the session and the list unchanged.
    if (path.isEmpty())
        return;
    session_->ChooseFolder(path);
    ShowDrives();
}

void TExportFileForm::updateDriveListClick()
{
    ListDrives();
}

void TExportFileForm::ExportTimeFileClick()
{
    const bool ticked = ExportTimeFile->isChecked();
    // Repeated toggles to the same state would otherwise change the height twice: for example 300
    // grows to 340 when ticked and returns to 300 when unticked.
    if (ticked == session_->exportTime)
        return;
    session_->exportTime = ticked;
    AdjustTime->setVisible(ticked);
    GetSystemTime->setVisible(ticked);
    setFixedHeight(height() + (ticked ? kTimeRowsHeight : -kTimeRowsHeight));
}

void TExportFileForm::GetSystemTimeClick()
{
    session_->GetSystemTime();
    // The session's new time is shown in the field.
    AdjustTime->setDateTime(session_->adjustTime);
}

void TExportFileForm::exportFileClick()
{
    // Clicks while a build or write runs, or without an image, do nothing.
    if (Busy() || !session_->HasImage())
        return;
    session_->exportTime = ExportTimeFile->isChecked();
    // The time field has no change handler, so its value is read into the session only here.
    session_->adjustTime = AdjustTime->dateTime();
    // With no selected entry the export runs on this thread at once and its result is shown
    // directly.
    if (session_->Selected() < 0) {
        Exported(session_->Export());
        return;
    }
    // The session is not touched on this thread until the answer: the
    // controls that change it are disabled meanwhile.
    writing_ = true;
    ShowState();
    // The raw pointer stays valid for the write, because the destructor ends the writer before
    // session_ is destroyed.
    sending::ExportFileSession* session = session_.get();
    // The result is fetched in WndProc when kExportWritten arrives.
    writer_.Start(window_->Handle(), kExportWritten, [session](std::stop_token) { return session->Export(); });
}

void TExportFileForm::Exported(const sending::ExportResult& result)
{
    // Cleared before ShowState so the controls are enabled again for every outcome.
    writing_ = false;
    ShowState();
    if (result.kind == sending::ExportResult::Exported)
        progress->setValue(1);
    switch (result.kind) {
    case sending::ExportResult::NoDevice:
        // The dialog stays open for NoDevice; without a balloon the text is shown as a tooltip
        // just below the export button.
        if (showBalloon)
            showBalloon(result.text);
        else
            QToolTip::showText(exportFile->mapToGlobal(QPoint(0, exportFile->height())), result.text, exportFile);
        return;
    case sending::ExportResult::Failed:
        // The dialog stays open: the user may fix the disk and try again.
        if (showMessage)
            showMessage(result.text, windowTitle(), true);
        else
            QMessageBox::warning(this, windowTitle(), result.text);
        return;
    case sending::ExportResult::Exported:
        if (showMessage)
            showMessage(result.text, result.caption, false);
        else
            QMessageBox::information(nullptr, result.caption, result.text);
        // Closes the dialog after the success message.
        accept();
        return;
    }
}
