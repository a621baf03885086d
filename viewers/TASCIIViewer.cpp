/*
 * Builds the viewer dialog and wires its buttons, pop-up menu and F3 to slots. FormCreate restores
 * geometry, font and wrap from the settings key, and FormDestroy saves them back. LoadFromFile
 * loads the first piece at once; loadPiece then reschedules itself on a zero-delay timer until a
 * short read or end of file, when it closes the file and emits loadFinished. The first piece fixes
 * the decoder for the whole file. FindNext reuses the last accepted search.
 */
#include "viewers/TASCIIViewer.h"

#include "platform/Dialogs.h"
#include "ui_TASCIIViewer.h"
#include "viewers/TFindDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;
using platform::RegistryRoot;

namespace viewers {

namespace {

constexpr auto LocalMachine = RegistryRoot::LocalMachine;

// Codes stored under WindowState; any other stored value leaves the window normal, as only 1 and 2
// are tested.
enum WindowStateCode { wsNormal = 0, wsMaximized = 1, wsMinimized = 2 };

} // namespace

TASCIIViewer::TASCIIViewer(const platform::Registry& registry, const QString& settingsKey,
                           QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TASCIIViewer>()), m_registry(registry),
      m_key(settingsKey)
{
    ui->setupUi(this);
    FormCreate();
}

TASCIIViewer::~TASCIIViewer()
{
    // Saving here works because the ui unique_ptr member is destroyed only after this body has
    // run.
    FormDestroy();
}

void TASCIIViewer::FormCreate()
{
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    ui->Memo1->setReadOnly(true);
    ui->Memo1->setUndoRedoEnabled(false);
    // The custom policy makes the text area emit customContextMenuRequested, which showPopup
    // answers with PopupMenu1.
    ui->Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    const auto item = [this](const QString& text, const QString& name,
                             void (TASCIIViewer::*slot)()) {
        QAction* action = PopupMenu1->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
    };
    item(u"Copy"_s, u"Copy1"_s, &TASCIIViewer::CopyBtnClick);
    item(u"Print"_s, u"Print1"_s, &TASCIIViewer::PrintBtnClick);
    PopupMenu1->addSeparator();
    item(u"Select all"_s, u"Selectall1"_s, &TASCIIViewer::SelectAll1Click);
    connect(ui->Memo1, &QWidget::customContextMenuRequested, this, &TASCIIViewer::showPopup);

    connect(ui->CloseBtn, &QPushButton::clicked, this, &TASCIIViewer::CloseBtnClick);
    connect(ui->CopyBtn, &QPushButton::clicked, this, &TASCIIViewer::CopyBtnClick);
    connect(ui->WordwrapBtn, &QPushButton::clicked, this, &TASCIIViewer::WordwrapBtnClick);
    connect(ui->FontBtn, &QPushButton::clicked, this, &TASCIIViewer::FontBtnClick);
    connect(ui->FindBtn, &QPushButton::clicked, this, &TASCIIViewer::FindBtnClick);
    connect(ui->PrintBtn, &QPushButton::clicked, this, &TASCIIViewer::PrintBtnClick);
    auto* findAgain = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(findAgain, &QShortcut::activated, this, &TASCIIViewer::FindNext);

    const platform::RegistryBatch batch(m_registry);
    setGeometry(m_registry.readInteger(LocalMachine, m_key, u"Left"_s, 50),
                m_registry.readInteger(LocalMachine, m_key, u"Top"_s, 110),
                m_registry.readInteger(LocalMachine, m_key, u"Width"_s, 546),
                m_registry.readInteger(LocalMachine, m_key, u"Height"_s, 311));
    const int state = m_registry.readInteger(LocalMachine, m_key, u"WindowState"_s, wsNormal);
    if (state == wsMaximized) setWindowState(Qt::WindowMaximized);
    if (state == wsMinimized) setWindowState(Qt::WindowMinimized);
    // The desktop's fixed-width font stands in for the old default face.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont font(m_registry.readString(LocalMachine, m_key, u"FontName"_s, fixed),
               m_registry.readInteger(LocalMachine, m_key, u"FontSize"_s, 10));
    // Only a stored 1 means bold, and likewise only 1 turns wrap on.
    font.setBold(m_registry.readInteger(LocalMachine, m_key, u"FontBold"_s, 0) == 1);
    ui->Memo1->setFont(font);
    setWordWrap(m_registry.readInteger(LocalMachine, m_key, u"Wordwrap"_s, 0) == 1);
}

void TASCIIViewer::FormDestroy()
{
    // normalGeometry keeps the restored bounds while the window is maximized, so reopening does
    // not start at full size; when it is invalid, the current geometry is saved instead.
    QRect normal = normalGeometry();
    if (!normal.isValid()) normal = geometry();
    const int state = isMaximized() ? wsMaximized : isMinimized() ? wsMinimized : wsNormal;
    const QFont font = ui->Memo1->font();
    const platform::RegistryBatch batch(m_registry);
    m_registry.writeInteger(LocalMachine, m_key, u"Left"_s, normal.left());
    m_registry.writeInteger(LocalMachine, m_key, u"Top"_s, normal.top());
    m_registry.writeInteger(LocalMachine, m_key, u"Width"_s, normal.width());
    m_registry.writeInteger(LocalMachine, m_key, u"Height"_s, normal.height());
    m_registry.writeInteger(LocalMachine, m_key, u"WindowState"_s, state);
    m_registry.writeString(LocalMachine, m_key, u"FontName"_s, font.family());
    m_registry.writeInteger(LocalMachine, m_key, u"FontSize"_s, font.pointSize());
    m_registry.writeInteger(LocalMachine, m_key, u"FontBold"_s, font.bold() ? 1 : 0);
    m_registry.writeInteger(LocalMachine, m_key, u"Wordwrap"_s, WordWrap() ? 1 : 0);
}

bool TASCIIViewer::LoadFromFile(const QString& path)
{
    // Closing first lets setFileName act on a closed QFile, and the old text is cleared before any
    // new text arrives.
    m_file.close();
    ui->Memo1->clear();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) return false;
    m_decoder = QStringDecoder(QStringDecoder::Utf8);
    m_firstPiece = true;
    m_pendingCarriageReturn = false;
    loadPiece();
    return true;
}

void TASCIIViewer::loadPiece()
{
    if (!m_file.isOpen()) return;
    const QByteArray bytes = m_file.read(m_pieceSize);
    QString text = m_decoder.decode(bytes);
    // Only the first piece can switch decoders: its bytes are decoded again by a new Latin-1
    // decoder, which every later piece then uses.
    if (m_firstPiece && m_decoder.hasError()) {
        m_decoder = QStringDecoder(QStringDecoder::Latin1);
        text = m_decoder.decode(bytes);
    }
    // With 256 KiB pieces a 600 KiB file reads 256, 256 and 88 KiB, the short read being last; an
    // exact 512 KiB file ends on its second, full read because atEnd is then true.
    const bool last = bytes.size() < m_pieceSize || m_file.atEnd();
    // A CR at a piece's end may be the first half of a CRLF: it waits for the next piece.
    if (m_pendingCarriageReturn) text.prepend(u'\r');
    // Example: one piece ends with CR and the next starts with LF; the CR is held and prepended to
    // the next piece, so the pair becomes one line end, not two.
    m_pendingCarriageReturn = !last && text.endsWith(u'\r');
    if (m_pendingCarriageReturn) text.chop(1);
    // CRLF must be replaced before lone CR, or each CRLF would become two line ends.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    if (last && text.endsWith(u'\n')) text.chop(1); // a final line end starts no further line
    appendText(text);
    if (m_firstPiece) ui->Memo1->moveCursor(QTextCursor::Start); // the insertion pushed it on
    m_firstPiece = false;
    if (last) {
        m_file.close();
        Q_EMIT loadFinished();
    } else {
        // Waiting for the event loop lets the window repaint and take input between pieces; with
        // this as context, the call is dropped once the dialog is destroyed.
        QTimer::singleShot(0, this, &TASCIIViewer::loadPiece);
    }
}

void TASCIIViewer::appendText(QString text)
{
    if (text.isEmpty()) return;
    // Appends through its own cursor at the document's end, independent of where the user's text
    // cursor is.
    QTextCursor end(ui->Memo1->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

QString TASCIIViewer::Text() const
{
    return ui->Memo1->toPlainText();
}

bool TASCIIViewer::WordWrap() const
{
    return ui->Memo1->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TASCIIViewer::setWordWrap(bool on)
{
    ui->Memo1->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    ui->Memo1->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ui->WordwrapBtn->setChecked(on);
}

void TASCIIViewer::CloseBtnClick()
{
    reject();
}

void TASCIIViewer::CopyBtnClick()
{
    ui->Memo1->copy();
}

void TASCIIViewer::SelectAll1Click()
{
    ui->Memo1->selectAll();
}

void TASCIIViewer::WordwrapBtnClick()
{
    setWordWrap(!WordWrap());
}

void TASCIIViewer::FontBtnClick()
{
    QFontDialog dialog(ui->Memo1->font(), this);
    dialog.setObjectName(u"FontDialog1"_s);
    // The Qt-drawn dialog has a button box that can take an Apply button; if none is found, no
    // Apply button is added.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
        // Apply sets the font at once, and a later Cancel does not undo it; the reference capture
        // holds because the dialog outlives exec.
        connect(apply, &QPushButton::clicked, this,
                [this, &dialog] { ui->Memo1->setFont(dialog.currentFont()); });
    }
    if (platform::Dialogs::exec(dialog) == QDialog::Accepted)
        ui->Memo1->setFont(dialog.selectedFont());
}

void TASCIIViewer::FindBtnClick()
{
    TFindDialog dialog(m_search, this);
    if (platform::Dialogs::exec(dialog) != QDialog::Accepted) return;
    // The search is kept only when the dialog is accepted; cancelling leaves the previous search
    // for F3.
    m_search = dialog.search();
    FindNext();
}

void TASCIIViewer::FindNext()
{
    if (m_search.Text.isEmpty()) return;
    // The search starts from the text area's cursor, which after a hit holds the selected match.
    const QTextCursor found = FindText(*ui->Memo1->document(), ui->Memo1->textCursor(), m_search);
    if (found.isNull()) {
        platform::Dialogs::message(platform::BoxKind::Plain,
                                   u"Cannot find \""_s + m_search.Text + u"\"."_s,
                                   platform::BoxButtons::Ok, QString(), this);
        return;
    }
    ui->Memo1->setTextCursor(found);
    ui->Memo1->setFocus();
}

void TASCIIViewer::PrintBtnClick()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (platform::Dialogs::exec(dialog) == QDialog::Accepted) PrintText(printer);
}

void TASCIIViewer::PrintText(QPrinter& printer) const
{
    QTextDocument document;
    // A separate document lays out the text for the page in the text area's font, leaving the
    // widget's own document untouched.
    document.setDefaultFont(ui->Memo1->font());
    document.setPlainText(Text());
    document.print(&printer);
}

void TASCIIViewer::showPopup(const QPoint& position)
{
    // The menu position arrives in viewport coordinates, so it is mapped from the viewport rather
    // than from the text area.
    PopupMenu1->popup(ui->Memo1->viewport()->mapToGlobal(position));
}

} // namespace viewers
