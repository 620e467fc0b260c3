#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// The whole result of one query, held as text: row 0 of the grid holds the
// column names, a SQL NULL is an absent value. Moving hands the grid over so
// that it exists once.
class SQLite3Table
{
public:
    using Cell = std::optional<QByteArray>;

    SQLite3Table() = default;
    SQLite3Table(int columns, int rows, std::vector<Cell> grid);
    SQLite3Table(SQLite3Table&& other) noexcept;
    SQLite3Table& operator=(SQLite3Table&& other) noexcept;
    SQLite3Table(const SQLite3Table&) = delete;
    SQLite3Table& operator=(const SQLite3Table&) = delete;
    virtual ~SQLite3Table() = default;

    int RowCount() const;
    int ColumnCount() const;
    void SelectRow(int row);
    // The text of a column in the current row; null for SQL NULL.
    const char* FieldText(int column) const;
    const char* ColumnName(int column) const;

private:
    void CheckResults() const;

    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nCurrentRow = 0;
    bool m_bHasGrid = false;
    std::vector<Cell> m_grid;
};
