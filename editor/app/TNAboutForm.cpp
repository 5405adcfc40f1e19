/*
 * Builds a fixed-size about dialog: a group box with a standard computer icon beside a rich-text
 * title and notice, and a single OK button that accepts. The title carries the version set on
 * QCoreApplication, or a fixed fallback when none is set. The window title comes from the language
 * texts each time the dialog shows. The dialog keeps a reference to `language`, which therefore
 * has to outlive it.
 */
#include "editor/app/TNAboutForm.h"

#include "document/NLanguage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

TNAboutForm::TNAboutForm(const NLanguage& language, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      language_(language)
{
    setObjectName(QStringLiteral("NAboutForm"));
    auto* group = new QGroupBox(this);
    auto* icon = new QLabel(group);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    auto* title = new QLabel(group);
    title->setTextFormat(Qt::RichText);
    // An empty application version falls back to the fixed "0.1", so the caption never ends with a
    // bare "version".
    title->setText(QStringLiteral("<b><font size=\"+2\">Tavrel</font></b><br>LED display panel editor, version %1")
                       .arg(QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("0.1")
                                                                            : QCoreApplication::applicationVersion()));
    auto* notice = new QLabel(group);
    notice->setTextFormat(Qt::RichText);
    notice->setText(QStringLiteral("Composes what LED panels show and sends it to their controllers<br>"
                                   "over a serial line, Ethernet or a removable disk."));
    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(notice);
    auto* inner = new QHBoxLayout(group);
    inner->addWidget(icon, 0, Qt::AlignTop);
    inner->addLayout(texts, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK is the only button and it accepts. Esc or the close button reject instead, but nothing
    // reads the result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // SetFixedSize sizes the dialog to its layout's hint and stops the user from resizing it. This
    // matches the fixed-size hint given to QDialog above.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TNAboutForm::showEvent(QShowEvent* event)
{
    // The title is set on each show rather than once in the constructor, so it follows a language
    // changed after the dialog was made.
    setWindowTitle(language_.GetParam(QStringLiteral("About")));
    QDialog::showEvent(event);
}
