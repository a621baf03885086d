#pragma once
// The text viewer's Find dialog: the text to look for, whole word and match case, direction.
// It stays above other windows; Find Next accepts it (the viewer then searches), Cancel rejects.

#include "viewers/TextSearch.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFindDialog;
}

namespace viewers {

class TFindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TFindDialog(const TextSearch& preset, QWidget* parent = nullptr);
    ~TFindDialog() override;

    TextSearch search() const;

private:
    std::unique_ptr<Ui::TFindDialog> ui;
};

} // namespace viewers
