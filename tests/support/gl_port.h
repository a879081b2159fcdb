#pragma once

#include "kestrix.h"
#include "support/gl_window.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

// What a test port is set to draw right after KX_Open: which data types are enabled, and the line
// type of each (unset: the port's own default).
struct PortLook {
    bool objects = true;
    bool motion = false;
    std::optional<int> objectLines;
    std::optional<int> motionLines;
};

// Objects enabled, drawn as whole boxes.
PortLook wholeObjectBoxes();
// Objects and motion cells enabled, each in the port's default line type.
PortLook objectsAndMotion();
// Objects and motion cells enabled, both drawn as whole boxes.
PortLook wholeBoxesOfBoth();
// Nothing enabled: the test sets the port up itself.
PortLook nothingEnabled();

// A port opened and set to `look`, closed at the end of its scope (or at close()).
class OpenPort {
public:
    explicit OpenPort(int port, const PortLook& look = {});
    ~OpenPort();
    OpenPort(const OpenPort&) = delete;
    OpenPort& operator=(const OpenPort&) = delete;

    bool ok() const { return opened_; }
    int id() const { return port_; }
    // KX_Close now rather than at the end of the scope; once only.
    void close();

private:
    int port_;
    bool opened_;
    bool closed_ = false;
};

// A real X window with a GLX context and a port to draw into it, for one test. The port closes
// before its window goes.
class GlPort {
public:
    GlPort(int port, int width, int height, const PortLook& look = {});

    bool ok() const { return gl_.ok() && port_.ok(); }
    std::string error() const;
    int id() const { return port_.id(); }
    GlWindow& gl() { return gl_; }
    const GlWindow& gl() const { return gl_; }
    void close() { port_.close(); }

private:
    GlWindow gl_;
    OpenPort port_;
};

// In a test body or SetUp: skips the test without an X display (scripts/test starts Xvfb), and
// fails it when there is one yet the window or the port could not be made.
#define SKIP_WITHOUT_GL_PORT(glPort)                                                     \
    do {                                                                                 \
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)"; \
        ASSERT_TRUE((glPort).ok()) << (glPort).error();                                  \
    } while (0)

// A fixture whose every test has a port on a GL window: `glPort`, and `gl` its window.
template <typename Base>
class GlPortFixture : public Base {
protected:
    GlPortFixture(int port, int width, int height, const PortLook& look = {})
        : glPort(port, width, height, look), gl(glPort.gl()) {}

    void SetUp() override { SKIP_WITHOUT_GL_PORT(glPort); }

    GlPort glPort;
    GlWindow& gl;
};

using GlPortTest = GlPortFixture<::testing::Test>;
template <typename Param>
using GlPortTestWithParam = GlPortFixture<::testing::TestWithParam<Param>>;
