#pragma once
// The pictures of the tool bar's buttons, from the desktop's icon theme.
//
// Every picture is made at exactly the button's icon size, so captions under large icons line
// up whatever sizes the theme has, and every picture gets a disabled form of its own: the
// theme's monochrome pictures are drawn in the palette's button-text colour when enabled and in
// its disabled-text colour when not; full-colour pictures turn grey and faint when disabled.
// The style's own greying leaves dark monochrome pictures looking enabled and pale colour
// pictures looking disabled.

#include <QIcon>
#include <QPalette>
#include <QSize>
#include <initializer_list>

class QToolButton;
class QWidget;

class ToolIcons
{
public:
    // The first of `names` the theme has; large pictures prefer the full-colour form,
    // small ones the monochrome ("-symbolic") form. A null icon when the theme has none.
    static QIcon themed(std::initializer_list<const char16_t*> names, const QSize& size,
                        const QPalette& palette);
    // Gives every tool button of the explorer's tool bar (children of `toolBar`) its picture.
    static void apply(QWidget* toolBar);
};
