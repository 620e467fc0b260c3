/*
 * Holds a whole query result in one flat vector: first the column names, then the cells row by
 * row. SelectRow sets the row that FieldText reads from. The accessors call CheckResults first,
 * which throws for a table whose grid has been moved away.
 */
#include "model/SQLite3Table.h"

#include "model/SQLite3Exception.h"

#include <utility>

SQLite3Table::SQLite3Table(int columns, int rows, std::vector<Cell> grid)
    : m_nColumns(columns), m_nRows(rows), m_bHasGrid(true), m_grid(std::move(grid))
{
}

// The source keeps its counts but loses its cells, so its flag is cleared to make later reads
// throw instead of indexing an empty vector.
SQLite3Table::SQLite3Table(SQLite3Table&& other) noexcept
    : m_nColumns(other.m_nColumns), m_nRows(other.m_nRows), m_nCurrentRow(other.m_nCurrentRow),
      m_bHasGrid(std::exchange(other.m_bHasGrid, false)), m_grid(std::move(other.m_grid))
{
}

SQLite3Table& SQLite3Table::operator=(SQLite3Table&& other) noexcept
{
    if (this != &other) {
        m_nColumns = other.m_nColumns;
        m_nRows = other.m_nRows;
        m_nCurrentRow = other.m_nCurrentRow;
        m_bHasGrid = std::exchange(other.m_bHasGrid, false);
        m_grid = std::move(other.m_grid);
    }
    return *this;
}

void SQLite3Table::CheckResults() const
{
    if (!m_bHasGrid)
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Null Results pointer");
}

int SQLite3Table::RowCount() const
{
    CheckResults();
    return m_nRows;
}

int SQLite3Table::ColumnCount() const
{
    CheckResults();
    return m_nColumns;
}

// In a table without rows no index is valid, not even 0.
void SQLite3Table::SelectRow(int row)
{
    CheckResults();
    if (row < 0 || row > m_nRows - 1)
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Invalid row index requested");
    m_nCurrentRow = row;
}

const char* SQLite3Table::FieldText(int column) const
{
    CheckResults();
    if (column < 0 || column > m_nColumns - 1)
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Invalid field index requested");
    // With no rows there is no current row to read.
    if (m_nRows == 0)
        return nullptr;
    // The 1 added skips the names. With 3 columns, row 1 and column 2 give (1 + 1) * 3 + 2 = cell
    // 8.
    const Cell& cell = m_grid[size_t(m_nCurrentRow + 1) * size_t(m_nColumns) + size_t(column)];
    // A cell without a value is SQL NULL and gives a null pointer, while empty text gives a
    // pointer to an empty string.
    return cell ? cell->constData() : nullptr;
}

const char* SQLite3Table::ColumnName(int column) const
{
    CheckResults();
    if (column < 0 || column > m_nColumns - 1)
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Invalid field index requested");
    // The names fill the first m_nColumns cells, so they can be read even when there are no rows.
    const Cell& cell = m_grid[size_t(column)];
    return cell ? cell->constData() : nullptr;
}
