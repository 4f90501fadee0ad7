#pragma once
/// @file
/// A set of enumeration values, as the classic library has them: one bit per
/// ordinal. Published set properties stream as "[a, b]".

#include <QMetaEnum>
#include <QMetaType>
#include <cstdint>
#include <initializer_list>

/// Common layout of every TSet<E>, so the form reader and writer can handle a
/// set property without knowing its element type.
struct TSetBits {
    uint64_t Bits = 0;
};

template <class E> class TSet : public TSetBits {
public:
    TSet() = default;
    TSet(std::initializer_list<E> items) {
        for (E e : items)
            Include(e);
    }
    static TSet FromBits(uint64_t bits) {
        TSet s;
        s.Bits = bits;
        return s;
    }
    bool Contains(E e) const { return (Bits >> unsigned(e)) & 1u; }
    TSet& Include(E e) {
        Bits |= uint64_t(1) << unsigned(e);
        return *this;
    }
    TSet& Exclude(E e) {
        Bits &= ~(uint64_t(1) << unsigned(e));
        return *this;
    }
    bool Empty() const { return Bits == 0; }
    TSet operator+(const TSet& o) const { return FromBits(Bits | o.Bits); }
    TSet operator-(const TSet& o) const { return FromBits(Bits & ~o.Bits); }
    TSet operator*(const TSet& o) const { return FromBits(Bits & o.Bits); }
    TSet operator+(E e) const { return TSet(*this).Include(e); }
    TSet operator-(E e) const { return TSet(*this).Exclude(e); }
    TSet& operator+=(const TSet& o) { return *this = *this + o; }
    TSet& operator-=(const TSet& o) { return *this = *this - o; }
    TSet& operator<<(E e) { return Include(e); }
    TSet& operator>>(E e) { return Exclude(e); }
    bool operator==(const TSet& o) const { return Bits == o.Bits; }
    bool operator!=(const TSet& o) const { return Bits != o.Bits; }
};

/// Makes a set type known to the form reader and writer: the property's type
/// is TSet<E> and its members are named by E's Q_ENUM keys.
void RegisterSetTypeInfo(QMetaType setType, QMetaEnum elements);
QMetaEnum SetElementEnum(QMetaType setType); // invalid when not a registered set

template <class E> void RegisterSetType() {
    RegisterSetTypeInfo(QMetaType::fromType<TSet<E>>(), QMetaEnum::fromType<E>());
}
