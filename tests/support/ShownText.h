#pragma once
// What a label or a tooltip shows of its text, as a reader sees it: markup
// rendered to its characters (a tag as nothing, an image as U+FFFC), plain
// text as it is; the tooltip a view shows for a cell; and names from outside
// that a rich-text reader would take for markup, as a data table's rows.

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

inline QString shownText(const QString &text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    // Raw: the plain text would turn a no-break space into a blank.
    QString shown = document.toRawText();
    shown.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return shown;
}

inline QString shownText(const QLabel &label)
{
    return shownText(label.text(), label.textFormat());
}

// The tooltip on the screen now, as it reads; empty when none shows.
inline QString shownToolTip()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const auto *tip = qobject_cast<const QLabel *>(window);
        if (tip && tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible())
            return shownText(*tip);
    }
    return {};
}

// The tooltip a view shows for a cell when the pointer rests on it.
inline QString hoveredToolTip(QAbstractItemView &view, const QModelIndex &index)
{
    view.scrollTo(index);
    const QPoint at = view.visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    return shownToolTip();
}

// A tag, an image read from a local file, a tag left open for the text
// after it to close (a change's "->" does), a heading, an entity and a line
// break: each shows as markup where text is taken for rich text.
inline void addMarkupNameRows()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bold") << QStringLiteral("<b>x</b>");
    QTest::newRow("an image") << QStringLiteral("<img src=/x>");
    QTest::newRow("a tag the text closes") << QStringLiteral("<img src=/x");
    QTest::newRow("a heading and an image") << QStringLiteral("<h1>BIG<img src=/x>");
    QTest::newRow("an entity") << QStringLiteral("a&lt;b");
    QTest::newRow("a line break") << QStringLiteral("a<br>b");
}
