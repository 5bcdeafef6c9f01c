#pragma once

#include <QVector>

#include <algorithm>
#include <limits>

namespace Ramifex {
namespace Model {
namespace Rendering {

// Makes room for `extra` more elements at the end of `list`. A growing list
// is copied to a new block, which touches fresh pages; once a list is large
// it therefore grows eightfold instead of doubling, since the capacity it
// does not fill costs no memory until it is written.
template <typename T>
void makeRoom(QVector<T>& list, int extra)
{
    const qint64 needed = qint64(list.size()) + extra;
    if (needed <= list.capacity())
        return;
    const qint64 largeList = (qint64(1) << 20) / qint64(sizeof(T));
    if (list.capacity() < largeList)
        return;
    const qint64 grown = std::max<qint64>(needed, qint64(list.capacity()) * 8);
    list.reserve(int(std::min<qint64>(grown, std::numeric_limits<int>::max() / qint64(sizeof(T)))));
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
