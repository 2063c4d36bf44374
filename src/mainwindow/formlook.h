#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// The look of hand-written forms: colours, pixel font sizes and anchors the
// way the forms were designed, declared in the .ui files as dynamic
// properties ("color", "fontColor", "fontPixelSize", "anchors").
namespace formlook {

// A control's own colour: a panel's or label's background, a button's face,
// an edit's or list's base. Setting it makes the control paint it.
QColor color(const QWidget* w);
void setColor(QWidget* w, const QColor& c);
void setFontColor(QWidget* w, const QColor& c);
QColor fontColor(const QWidget* w);

// Applies the dynamic properties of root and all its descendants.
void applyDesignProperties(QWidget* root);

// Keeps controls at their distance from the parent's edges named in their
// "anchors" property ("left,top,right,bottom"; left and top when absent) as
// the parent changes size. Distances are taken from where the control is when
// the parent changes, so code may move anchored controls freely.
class Anchors : public QObject
{
public:
    // Collects every anchored descendant of root, with the parents' current sizes.
    explicit Anchors(QWidget* root);

    // Follows every parent's size change that has not been followed yet,
    // parents before their children; needed when sizes change while hidden.
    void applyAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchored
    {
        QPointer<QWidget> widget;
        bool left, top, right, bottom;
    };
    struct Parent
    {
        QPointer<QWidget> widget;
        QSize seen;
        QList<Anchored> children;
    };
    void follow(Parent& parent);

    QList<Parent> parents; // parents before their descendants
};

} // namespace formlook
