/*
 * A flat list model with one row per page of a PageList. Each row holds a caption set from outside
 * and a thumbnail that is made only when a view first asks for the row's decoration. The model
 * follows the page list through its signals, inserting, removing and moving entries in step with
 * the pages, so m_entries keeps one entry per page. A changed page only drops its cached
 * thumbnail, while a reset rebuilds every entry empty.
 */
#include "editor/ui/PageThumbnailModel.h"

#include "editor/ui/ThumbnailImage.h"
#include "page/core/PageList.h"

// Every entry starts with no caption and no thumbnail.
PageThumbnailModel::PageThumbnailModel(const PageList& pages, const QSize& thumbnailBox,
                                       QObject* parent)
    : QAbstractListModel(parent), m_pages(pages), m_box(thumbnailBox),
      m_entries(static_cast<size_t>(pages.count()))
{
    connect(&pages, &PageList::pagesInserted, this, &PageThumbnailModel::onPagesInserted);
    connect(&pages, &PageList::pageRemoved, this, &PageThumbnailModel::onPageRemoved);
    connect(&pages, &PageList::pageChanged, this, &PageThumbnailModel::onPageChanged);
    connect(&pages, &PageList::pagesMoved, this, &PageThumbnailModel::onPagesMoved);
    connect(&pages, &PageList::pagesReset, this, &PageThumbnailModel::onPagesReset);
}

int PageThumbnailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant PageThumbnailModel::data(const QModelIndex& index, int role) const
{
    // The row must exist both among the entries and in the page list before anything is read from
    // either.
    if (!index.isValid() || index.row() >= rowCount() || !m_pages.isValidIndex(index.row()))
        return {};
    // Writing the cached thumbnail from this const method means the entries have to be mutable.
    Entry& entry = m_entries[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.caption;
    case Qt::DecorationRole:
        // The thumbnail is made once, fitted into the box with the page's pixel aspect, and kept
        // until onPageChanged clears it.
        if (entry.thumbnail.isNull())
            entry.thumbnail = MakeThumbnail(m_pages.page(index.row()).image(), m_box,
                                            PixelAspect(m_pages.page(index.row()).parameters()));
        return entry.thumbnail;
    case Qt::SizeHintRole:
        // Every row asks for the same box, whatever size its thumbnail ends up.
        return m_box;
    default:
        return {};
    }
}

QString PageThumbnailModel::caption(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_entries[static_cast<size_t>(row)].caption;
}

void PageThumbnailModel::setCaption(int row, const QString& caption)
{
    if (row < 0 || row >= rowCount())
        return;
    m_entries[static_cast<size_t>(row)].caption = caption;
    const QModelIndex changed = index(row);
    // Only the display role is reported, so views have no reason to fetch the thumbnail again.
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

// Counts the rows whose thumbnail has been made so far, which shows how many rows views have
// actually asked for.
int PageThumbnailModel::madeThumbnailCount() const
{
    int made = 0;
    for (const Entry& entry : m_entries)
        made += entry.thumbnail.isNull() ? 0 : 1;
    return made;
}

void PageThumbnailModel::onPagesInserted(int first, int count)
{
    if (count <= 0)
        return;
    // Rows first to first + count - 1; for example, first 2 and count 3 gives rows 2 to 4.
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_entries.insert(m_entries.begin() + first, static_cast<size_t>(count), Entry());
    endInsertRows();
}

void PageThumbnailModel::onPageRemoved(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_entries.erase(m_entries.begin() + index);
    endRemoveRows();
}

void PageThumbnailModel::onPageChanged(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // An empty image makes the next decoration request build the thumbnail again from the changed
    // page.
    m_entries[static_cast<size_t>(row)].thumbnail = QImage();
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::DecorationRole});
}

void PageThumbnailModel::onPagesMoved(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= rowCount() || to >= rowCount())
        return;
    // Qt counts the destination before the move, PageList after it.
    const int destination = to > from ? to + 1 : to;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
    // The entry keeps its caption and thumbnail as it travels with its page.
    Entry moved = std::move(m_entries[static_cast<size_t>(from)]);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, std::move(moved));
    endMoveRows();
}

void PageThumbnailModel::onPagesReset()
{
    beginResetModel();
    // Every caption set before the reset is lost, and all thumbnails are made again on demand.
    m_entries.assign(static_cast<size_t>(m_pages.count()), Entry());
    endResetModel();
}
