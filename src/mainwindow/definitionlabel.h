#pragma once

#include <QFocusEvent>
#include <QLabel>

// The definition's label. Tab (or Shift+Tab) into a definition with links
// lands on its first (or last) link, as in a browser, rather than on no link
// with the next Tab needed to reach one.
class DefinitionLabel final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLabel::focusInEvent(event);
        // Without links the next anchor is the next control: focus would leave.
        if (!(textInteractionFlags() & Qt::LinksAccessibleByKeyboard)) return;
        if (event->reason() == Qt::TabFocusReason)
            focusNextPrevChild(true);
        else if (event->reason() == Qt::BacktabFocusReason)
            focusNextPrevChild(false);
    }
};
