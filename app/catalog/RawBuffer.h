#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace detail {

/// Page-level memory for RawBuffer's large blocks (kept out of the template so that its users need
/// not see the system headers). Each throws std::bad_alloc when the system refuses.
namespace RawMemory {
/// Rounds `bytes` up to whole pages.
size_t pageRound(size_t bytes);
/// A fresh private anonymous mapping of `bytes` (a multiple of the page size).
void *map(size_t bytes);
/// Grows or shrinks a mapping, moving it when needed; the contents are kept.
void *remap(void *block, size_t oldBytes, size_t newBytes);
void unmap(void *block, size_t bytes);
/// Asks for huge pages over the block (a hint; ignored where unsupported).
void adviseHugePages(void *block, size_t bytes);
/// Heap memory: `std::realloc` that throws instead of returning null, and its `std::free`.
void *heapResize(void *block, size_t bytes);
void heapFree(void *block);
} // namespace RawMemory

/// A growable array of trivially copyable values for the large blocks of a catalog (item records,
/// UTF-8 text). Small arrays live on the heap; large ones in their own mapping, which grows and
/// shrinks by remapping pages instead of copying, and asks for huge pages: filling tens of megabytes
/// of fresh 4 KiB pages costs more than the parsing itself on some machines.
template<typename T>
class RawBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr size_t mappedFrom = size_t(2) << 20; // bytes
    static constexpr size_t hugePage = size_t(2) << 20;

public:
    RawBuffer() = default;
    RawBuffer(const RawBuffer &) = delete;
    RawBuffer &operator=(const RawBuffer &) = delete;
    RawBuffer(RawBuffer &&other) noexcept { swap(other); }
    RawBuffer &operator=(RawBuffer &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~RawBuffer() { release(); }

    void swap(RawBuffer &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_mappedBytes, other.m_mappedBytes);
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }

    void reserve(size_t capacity)
    {
        if (capacity > m_capacity)
            reallocate(capacity);
    }
    void resize(size_t size)
    {
        reserve(size);
        m_size = size;
    }
    void push_back(const T &value)
    {
        if (m_size == m_capacity)
            reallocate(std::max<size_t>(16, m_capacity * 2));
        m_data[m_size++] = value;
    }
    void append(const T *values, size_t count)
    {
        if (count == 0)
            return;
        if (m_size + count > m_capacity)
            reallocate(std::max(m_size + count, m_capacity * 2));
        std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
    }
    void shrinkToFit()
    {
        if (m_capacity > m_size)
            reallocate(m_size);
    }

private:
    void release()
    {
        if (m_mappedBytes)
            RawMemory::unmap(m_data, m_mappedBytes);
        else
            RawMemory::heapFree(m_data);
        m_data = nullptr;
        m_size = m_capacity = m_mappedBytes = 0;
    }

    void reallocate(size_t capacity)
    {
        const size_t bytes = capacity * sizeof(T);
        if (bytes < mappedFrom) {
            if (m_mappedBytes) {
                // Shrinking a mapped block to heap size: copy it out.
                T *heap = static_cast<T *>(RawMemory::heapResize(nullptr, std::max<size_t>(bytes, 1)));
                std::memcpy(heap, m_data, m_size * sizeof(T));
                RawMemory::unmap(m_data, m_mappedBytes);
                m_mappedBytes = 0;
                m_data = heap;
            } else {
                m_data = static_cast<T *>(RawMemory::heapResize(m_data, std::max<size_t>(bytes, 1)));
            }
            m_capacity = capacity;
            return;
        }
        const size_t mapped = RawMemory::pageRound(bytes);
        void *block;
        if (m_mappedBytes) {
            block = RawMemory::remap(m_data, m_mappedBytes, mapped);
        } else {
            block = RawMemory::map(mapped);
            if (m_data) {
                std::memcpy(block, m_data, m_size * sizeof(T));
                RawMemory::heapFree(m_data);
            }
        }
        if (mapped > m_mappedBytes && mapped >= hugePage)
            RawMemory::adviseHugePages(block, mapped);
        m_data = static_cast<T *>(block);
        m_mappedBytes = mapped;
        m_capacity = mapped / sizeof(T);
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_mappedBytes = 0; ///< non-zero when the block is its own mapping
};

} // namespace detail
