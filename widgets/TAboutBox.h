#pragma once
// The program's about box: its icon, product name and version, and an OK button.

#include <QDialog>

class QLabel;

class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // "Win Tarn ZIP Explorer"; also makes the caption "About <product name>".
    void setProductName(const QString& name);
    QString productName() const;
    // The version text as the program writes it (" 1 . 2"), shown after "Version".
    void setVersion(const QString& version);
    QString version() const { return m_version; }
    void setComments(const QString& comments);

private:
    QLabel* m_icon;
    QLabel* m_productName;
    QLabel* m_versionLabel;
    QLabel* m_comments;
    QString m_version;
};
