/*
 * Turns the designer's dynamic properties into palettes and fonts, and keeps anchored controls at
 * their distance from their parent's edges. The colour helpers choose a palette role by kind of
 * widget: Base for edits, item views and combo boxes, Button for buttons, Window for the rest.
 * applyDesignProperties walks a whole tree once. Anchors registers each parent when it is built,
 * filters that parent's resize events, and shifts or stretches the anchored children by the size
 * change since the last size it saw.
 */
#include "formlook.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

namespace formlook {

namespace {

// True for the widgets that paint their content on the Base role rather than on Window.
bool paintsBase(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

} // namespace

QColor color(const QWidget* w)
{
    if (paintsBase(w)) return w->palette().color(QPalette::Base);
    if (qobject_cast<const QAbstractButton*>(w)) return w->palette().color(QPalette::Button);
    return w->palette().color(QPalette::Window);
}

void setColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    if (paintsBase(w)) {
        p.setColor(QPalette::Base, c);
        // A combo box also gets the colour on its Button role, so both roles it may paint with
        // match.
        if (qobject_cast<QComboBox*>(w)) p.setColor(QPalette::Button, c);
    } else if (qobject_cast<QAbstractButton*>(w)) {
        p.setColor(QPalette::Button, c);
        // Auto-fill paints the background role, so the role is switched to Button to make the fill
        // use the button colour.
        w->setBackgroundRole(QPalette::Button);
        w->setAutoFillBackground(true);
    } else {
        // Only the background role, so children that paint buttons keep theirs.
        p.setColor(QPalette::Window, c);
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

void setFontColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    // All three text roles are set, so the colour shows whatever kind of widget it is; fontColor
    // reads back only the role that matches the kind.
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

QColor fontColor(const QWidget* w)
{
    if (paintsBase(w)) return w->palette().color(QPalette::Text);
    if (qobject_cast<const QAbstractButton*>(w)) return w->palette().color(QPalette::ButtonText);
    return w->palette().color(QPalette::WindowText);
}

void applyDesignProperties(QWidget* root)
{
    // findChildren leaves out root itself, so it is added first.
    QList<QWidget*> all{root};
    all += root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        const QVariant c = w->property("color");
        // An absent property gives an invalid QVariant, and that setting is skipped.
        if (c.isValid()) setColor(w, c.value<QColor>());
        const QVariant fc = w->property("fontColor");
        if (fc.isValid()) setFontColor(w, fc.value<QColor>());
        const QVariant px = w->property("fontPixelSize");
        if (px.isValid()) {
            // Designer files only know point sizes; these forms were drawn in pixels.
            QFont f = w->font();
            f.setPixelSize(px.toInt());
            w->setFont(f);
        }
    }
}

Anchors::Anchors(QWidget* root) : QObject(root)
{
    QHash<QWidget*, int> index;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QVariant v = w->property("anchors");
        // Anchors are measured against the parent, so a control without one is ignored.
        if (!v.isValid() || !w->parentWidget()) continue;
        const QStringList edges = v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        auto has = [&](const char* e) { return edges.contains(QLatin1String(e)); };
        QWidget* parent = w->parentWidget();
        // Each parent is filtered once, and its size at this moment is the baseline that the first
        // change is measured from.
        if (!index.contains(parent)) {
            index.insert(parent, parents.size());
            parents.append({parent, parent->size(), {}});
            parent->installEventFilter(this);
        }
        parents[index.value(parent)].children.append(
            {w, has("left"), has("top"), has("right"), has("bottom")});
    }
    // Shallower parents first, so a parent has followed its own parent's
    // change before its anchored children follow it.
    auto depth = [](const QWidget* w) {
        int d = 0;
        while ((w = w->parentWidget()))
            ++d;
        return d;
    };
    // The stable sort keeps the order of collection among parents at the same depth.
    std::stable_sort(parents.begin(), parents.end(), [&](const Parent& a, const Parent& b) {
        return depth(a.widget) < depth(b.widget);
    });
}

void Anchors::applyAll()
{
    for (Parent& p : parents)
        follow(p);
}

bool Anchors::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes are followed, and false is always returned, so every event still reaches the
    // parent.
    if (event->type() == QEvent::Resize) {
        for (Parent& p : parents)
            if (p.widget == watched) {
                follow(p);
                break;
            }
    }
    return false;
}

void Anchors::follow(Parent& parent)
{
    // The QPointer reads null once the parent is destroyed.
    if (!parent.widget) return;
    const QSize now = parent.widget->size();
    const int dw = now.width() - parent.seen.width();
    const int dh = now.height() - parent.seen.height();
    // Seen is updated only on a real change; a parent that did not change leaves its children
    // alone.
    if (dw == 0 && dh == 0) return;
    parent.seen = now;
    for (const Anchored& a : parent.children) {
        if (!a.widget) continue;
        QRect g = a.widget->geometry();
        // For example, with dw = 100, a control anchored on the left only stays put, one on the
        // right only moves 100, one on both sides grows 100 wider, and one on neither moves 50 to
        // stay centred. The halving truncates toward zero, so dw = -7 moves it 3.
        if (a.right) {
            if (a.left)
                g.setWidth(g.width() + dw);
            else
                g.moveLeft(g.left() + dw);
        } else if (!a.left) {
            g.moveLeft(g.left() + dw / 2);
        }
        if (a.bottom) {
            if (a.top)
                g.setHeight(g.height() + dh);
            else
                g.moveTop(g.top() + dh);
        } else if (!a.top) {
            g.moveTop(g.top() + dh / 2);
        }
        a.widget->setGeometry(g);
    }
}

} // namespace formlook
