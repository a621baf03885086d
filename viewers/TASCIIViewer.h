#pragma once
// The built-in text viewer: a read-only text area over a row of buttons (Close, Copy, Wordwrap,
// Font, Find, Print) with a pop-up menu (Copy, Print, Select all).
//
// A file is loaded in pieces from the event loop, so an entry of hundreds of megabytes shows
// its first lines at once and the window stays responsive while the rest arrives. UTF-8 text is
// shown as such; a file whose start is not UTF-8 is read as Latin-1. Line ends may be LF, CRLF
// or CR.
//
// Position, size, window state, font and word wrap are read from the settings key given
// ("...\Internal Viewer") when the window is made and written back when it goes.

#include "platform/Registry.h"
#include "viewers/TextSearch.h"

#include <QDialog>
#include <QFile>
#include <QStringDecoder>
#include <memory>

class QMenu;
class QPrinter;

namespace Ui {
class TASCIIViewer;
}

namespace viewers {

class TASCIIViewer : public QDialog
{
    Q_OBJECT

public:
    TASCIIViewer(const platform::Registry& registry, const QString& settingsKey,
                 QWidget* parent = nullptr);
    ~TASCIIViewer() override;

    // Starts loading the file (replacing any text); false when it cannot be opened.
    bool LoadFromFile(const QString& path);
    // The whole file is in the text area.
    bool Loaded() const { return !m_file.isOpen(); }
    QString Text() const;

    bool WordWrap() const;
    void setWordWrap(bool on);
    const TextSearch& LastSearch() const { return m_search; }
    // Sends the text to the printer, one printer line per text line, in the text area's font.
    void PrintText(QPrinter& printer) const;

    // Size of one loaded piece, in bytes (256 KiB: about 40 ms of work; tests make it small).
    void setPieceSize(qint64 bytes) { m_pieceSize = bytes; }

Q_SIGNALS:
    void loadFinished();

public Q_SLOTS:
    void CloseBtnClick();
    void CopyBtnClick();
    void WordwrapBtnClick();
    void FontBtnClick();
    void FindBtnClick();
    // Searches again with the last search (F3); does nothing before the first search.
    void FindNext();
    void PrintBtnClick();
    void SelectAll1Click();

private:
    void FormCreate();
    void FormDestroy();
    void loadPiece();
    void appendText(QString text);
    void showPopup(const QPoint& position);

    std::unique_ptr<Ui::TASCIIViewer> ui;
    platform::Registry m_registry;
    QString m_key;
    QMenu* PopupMenu1 = nullptr;
    TextSearch m_search;
    QFile m_file;
    QStringDecoder m_decoder;
    qint64 m_pieceSize = 256 << 10;
    bool m_firstPiece = true;
    bool m_pendingCarriageReturn = false;
};

} // namespace viewers
