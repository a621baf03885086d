#pragma once
// The archive's properties ("Zip Properties"): folder, name, file size and date, the archive
// type's icon, number of files and folders, unpacked size, average compression and the
// archive comment. Without a comment the comment group is hidden and the form is that much
// shorter. The form has a fixed width; a folder too long for it is shortened in the middle.

#include <QDialog>
#include <memory>

class QFontMetrics;
class QIcon;

namespace Ui {
class TPropForm;
}

namespace operations {

class TPropForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int FormWidth = 400;

    explicit TPropForm(QWidget* parent = nullptr);
    ~TPropForm() override;

    // The folder of the archive, shortened to fit beside its caption.
    void setFolder(const QString& folder);
    void setText(const char* labelName, const QString& text);
    void setIcon(const QIcon& icon);
    // An empty comment hides the comment group.
    void setComment(const QString& comment);

    // " " + folder when it fits in Width; else its root, ".../" and as many of its last
    // folders as fit.
    static QString ShortenPath(const QString& folder, const QFontMetrics& metrics, int Width);

private:
    void fitHeight();

    std::unique_ptr<Ui::TPropForm> ui;
};

} // namespace operations
