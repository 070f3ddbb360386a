#pragma once

#include <QWidget>
#include <gtest/gtest.h>

namespace pvtest {

// A window's control by its object name, as the tests reach them; a test failure when missing.
template <class T> T* child(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace pvtest
