#pragma once
// Texts for a grid in a test: any text in any cell, the model growing to
// hold it, so that a painting test can show what the window's models never
// would.

#include <QStandardItemModel>
#include <QString>

class TableTexts final : public QStandardItemModel
{
public:
    TableTexts(int rows, int columns)
        : QStandardItemModel(rows, columns)
    {
    }

    void setText(int column, int row, const QString &text)
    {
        if (rowCount() <= row)
            setRowCount(row + 1);
        if (columnCount() <= column)
            setColumnCount(column + 1);
        setItem(row, column, new QStandardItem(text));
    }
};
