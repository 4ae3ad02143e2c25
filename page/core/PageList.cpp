/*
 * Keeps a document's pages in a vector and changes it only through methods that emit one signal
 * after the vector has changed, so a listener reads the new state. Single-page append and insert
 * funnel into the vector insert. remove, move, replace, replaceImage and setParameters return
 * false and emit nothing for an invalid index, while insert clamps its index instead.
 */
#include "page/core/PageList.h"

#include <iterator>

PageList::PageList(QObject* parent) : QObject(parent) {}

const Page& PageList::page(int index) const
{
    // Precondition only: the assert checks the index in debug builds.
    Q_ASSERT(isValidIndex(index));
    return m_pages[static_cast<size_t>(index)];
}

void PageList::append(Page page)
{
    insert(count(), std::move(page));
}

void PageList::append(std::vector<Page> pages)
{
    insert(count(), std::move(pages));
}

void PageList::insert(int index, Page page)
{
    std::vector<Page> pages;
    pages.push_back(std::move(page));
    insert(index, std::move(pages));
}

void PageList::insert(int index, std::vector<Page> pages)
{
    // An empty batch emits no signal.
    if (pages.empty())
        return;
    // Clamped: with 4 pages, index -3 inserts at 0 and index 10 appends at 4.
    const int first = qBound(0, index, count());
    const int added = static_cast<int>(pages.size());
    m_pages.insert(m_pages.begin() + first, std::make_move_iterator(pages.begin()),
                   std::make_move_iterator(pages.end()));
    emit pagesInserted(first, added);
}

bool PageList::remove(int index)
{
    if (!isValidIndex(index))
        return false;
    m_pages.erase(m_pages.begin() + index);
    emit pageRemoved(index);
    return true;
}

bool PageList::move(int from, int to)
{
    if (!isValidIndex(from) || !isValidIndex(to))
        return false;
    // Same index succeeds without a signal.
    if (from == to)
        return true;
    // Taken out before the erase, which shifts later pages; inserting at to after the erase leaves
    // the page at index to. With A B C D, move(0, 2) gives B C D, then B C A D.
    Page moving = std::move(m_pages[static_cast<size_t>(from)]);
    m_pages.erase(m_pages.begin() + from);
    m_pages.insert(m_pages.begin() + to, std::move(moving));
    emit pagesMoved(from, to);
    return true;
}

bool PageList::replace(int index, Page page)
{
    if (!isValidIndex(index))
        return false;
    m_pages[static_cast<size_t>(index)] = std::move(page);
    emit pageChanged(index);
    return true;
}

bool PageList::replaceImage(int index, QImage image)
{
    if (!isValidIndex(index))
        return false;
    m_pages[static_cast<size_t>(index)].setImage(std::move(image));
    emit pageChanged(index);
    return true;
}

bool PageList::setParameters(int index, PageParameters parameters)
{
    if (!isValidIndex(index))
        return false;
    m_pages[static_cast<size_t>(index)].setParameters(std::move(parameters));
    emit pageChanged(index);
    return true;
}

void PageList::reset(std::vector<Page> pages)
{
    // Emits pagesReset even when the new list is empty, as clear() relies on.
    m_pages = std::move(pages);
    emit pagesReset();
}

void PageList::clear()
{
    reset({});
}

QString PageCaption(int index, const QString& pageWord)
{
    // index + 1 gives the 1-based number.
    return pageWord + QLatin1Char(' ') + QString::number(index + 1);
}
