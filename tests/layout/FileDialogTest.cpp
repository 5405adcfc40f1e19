// The file dialogs in the interface's language: Qt's file list writes its
// dates with the system's locale (English here), and a right-to-left layout
// moves a path's leading "/" to its far end. With Persian as the interface
// language the dialogs write dates in Persian and keep paths left to right.
#include "tests/mainwin/MainFixture.h"

#include "ui/FileDialogs.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

class FileDialogLocale : public MainFixture {};

// The file list's date column as the dialog's detail view shows it for `path`;
// empty until the list has read the folder.
QString ShownDate(const QFileDialog& dialog, const QString& path)
{
    const auto* files = dialog.findChild<QFileSystemModel*>();
    const auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!files || !view)
        return {};
    QModelIndex index = files->index(path);
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(view->model()))
        index = proxy->mapFromSource(index);
    return index.siblingAtColumn(3).data().toString();
}

// The dark pixels (text and icon) of what the combo box `box` shows in its
// field, painted with its window as on the screen.
QImage ShownField(QComboBox& box)
{
    QWidget* window = box.window();
    const QImage image = window->grab().toImage();
    QStyleOptionComboBox option;
    option.initFrom(&box);
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    const QImage shown = image.copy(field.translated(box.mapTo(window, QPoint())));
    QImage ink(shown.size(), QImage::Format_Mono);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ink.setPixel(x, y, qGray(shown.pixel(x, y)) < 128 ? 1 : 0);
    return ink;
}

// How many dark pixels of `a` and `b` differ, with `b` moved by up to two
// pixels to where it matches best (text shaped apart from its marks may sit
// a pixel aside); and how many dark pixels `b` has.
std::pair<int, int> Differing(const QImage& a, const QImage& b)
{
    const auto dark = [](const QImage& image, int x, int y) { return image.valid(x, y) && image.pixelIndex(x, y) == 1; };
    int best = a.width() * a.height();
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int differing = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    differing += dark(a, x, y) != dark(b, x + dx, y + dy);
            best = std::min(best, differing);
        }
    int inB = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            inB += dark(b, x, y);
    return {best, inB};
}

void SetModified(const QString& path, const QDateTime& when)
{
    using namespace std::chrono;
    std::filesystem::last_write_time(path.toStdString(),
                                     file_clock::from_sys(sys_seconds(seconds(when.toSecsSinceEpoch()))));
}

}  // namespace

TEST_F(FileDialogLocale, PersianDialogsWriteDatesInPersianAndPathsLeftToRight)
{
    CopyLanguages();
    auto form = Make();
    form->CreateWindows();
    form->LanguageClick(NLanguage::Persian);
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("a.kq3"));
    const QString sub = folder.filePath(QStringLiteral("sub"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(QDir().mkdir(sub));
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7));
    SetModified(file, when);
    SetModified(sub, when);
    const QString persian = NLanguage::Locale(NLanguage::Persian).toString(when, QLocale::ShortFormat);
    ASSERT_NE(persian, QLocale::system().toString(when, QLocale::ShortFormat));

    const QString filter = QStringLiteral("kq3 (*.kq3)");
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"open", [&] { ui::OpenFileName(form.get(), {}, folder.path(), filter); }},
        {"save", [&] { ui::SaveFileName(form.get(), {}, folder.filePath(QStringLiteral("new.kq3")), filter); }},
        {"folder", [&] { ui::ExistingFolder(form.get(), {}, folder.path()); }},
    };
    for (const auto& [name, open] : dialogs) {
        SCOPED_TRACE(name);
        bool seen = false;
        QTimer::singleShot(0, form.get(), [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // Closed whatever this finds, so that the test goes on.
            const auto close = qScopeGuard([modal] {
                if (auto* d = qobject_cast<QDialog*>(modal))
                    d->reject();
            });
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog);
            seen = true;
            // The list is read on a thread of the model's own.
            RunUntil([&] { return !ShownDate(*dialog, sub).isEmpty(); }, 5000);
            EXPECT_EQ(ShownDate(*dialog, sub).toStdString(), persian.toStdString());
            if (dialog->fileMode() != QFileDialog::Directory) {
                EXPECT_EQ(ShownDate(*dialog, file).toStdString(), persian.toStdString());
            }
            // The dialog is mirrored; its path fields are not, and the folder
            // it shows reads "/tmp/...", not "tmp/.../".
            EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
            auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
            ASSERT_TRUE(lookIn);
            ASSERT_TRUE(lookIn->currentText().startsWith(QLatin1Char('/')));
            // As it shows with its text kept left to right by marks of its own
            // (which show nothing).
            const QImage shown = ShownField(*lookIn);
            const QString path = lookIn->currentText();
            lookIn->setItemText(lookIn->currentIndex(), QChar(0x2066) + path + QChar(0x2069));
            ASSERT_NE(lookIn->currentText(), path);
            const QImage leftToRight = ShownField(*lookIn);
            lookIn->setItemText(lookIn->currentIndex(), path);
            const auto [differing, dark] = Differing(shown, leftToRight);
            // Glyphs shaped apart from the marks differ in a few edge pixels;
            // the path reordered moves every glyph.
            EXPECT_LT(differing, dark / 3) << "the folder box does not read " << path.toStdString();
            for (const char* field : {"lookInCombo", "fileNameEdit"}) {
                const auto* w = dialog->findChild<QWidget*>(QLatin1String(field));
                ASSERT_TRUE(w) << field;
                EXPECT_EQ(w->layoutDirection(), Qt::LeftToRight) << field;
            }
        });
        open();
        EXPECT_TRUE(seen);
    }
    form->close();
}
