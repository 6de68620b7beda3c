#pragma once
// Texts for a grid made in a test: rows of cell texts held as given, so that
// a painting test can show any text in any cell.

#include "ui/widgets/TextGrid.h"

#include <QList>
#include <QString>
#include <QStringList>

class TableTexts final : public ui::GridTexts
{
public:
    TableTexts() = default;
    explicit TableTexts(QList<QStringList> rows)
        : m_rows(std::move(rows))
    {
    }

    QString text(int column, int row) const override
    {
        if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
            return {};
        return m_rows[row][column];
    }

    // Rows and columns up to the cell are added, empty, as needed.
    void setText(int column, int row, const QString &text)
    {
        if (m_rows.size() <= row)
            m_rows.resize(row + 1);
        QStringList &cells = m_rows[row];
        while (cells.size() <= column)
            cells.append(QString());
        cells[column] = text;
    }

private:
    QList<QStringList> m_rows;
};
