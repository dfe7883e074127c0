#pragma once

#include "StoreResult.h"

#include <utility>

// The outcome of a store operation that yields a value: the value, or a failure
// with its error text (the value is then the type's default).
template <typename T> class StoreValue
{
public:
    StoreValue(T value) : m_value(std::move(value)) {}
    StoreValue(StoreResult result) : m_result(std::move(result)) {}

    bool ok() const { return m_result.ok(); }
    const QString& error() const { return m_result.error(); }
    const StoreResult& result() const { return m_result; }
    const T& value() const { return m_value; }

private:
    T m_value{};
    StoreResult m_result;
};
