#pragma once
// A scripted event source that stands in for the display: each batch of
// events arrives at one pump or wait of the event side, as if the window
// system had just reported them. A wait with no batch left answers that
// nothing will come, so a test never hangs.

#include "graphics/drivers/window/drv072.h"

#include <Qt>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wintest {

class ScriptedEvents : public kirowin::EventSource {
public:
    struct Batch {
        std::vector<kirowin::WindowEvent> events;
        std::function<void()> then;  // runs after the batch arrived (to look at the windows)
    };

    void add(std::vector<kirowin::WindowEvent> events, std::function<void()> then = {})
    {
        batches.push_back({std::move(events), std::move(then)});
    }

    void pump() override { next(); }
    bool wait() override { return next(); }
    std::string clipboard_text() override { return clipboard; }

    std::deque<Batch> batches;
    std::string clipboard;

private:
    bool next()
    {
        if (batches.empty())
            return false;
        Batch batch = std::move(batches.front());
        batches.pop_front();
        for (const kirowin::WindowEvent& event : batch.events)
            kirowin::deliver(event);
        if (batch.then)
            batch.then();
        return true;
    }
};

// --- Events as the window system reports them ----------------------------------------
using Type = kirowin::WindowEvent::Type;

inline kirowin::WindowEvent event(Type type, int window)
{
    kirowin::WindowEvent e;
    e.type = type;
    e.window = window;
    return e;
}

inline kirowin::WindowEvent mouse(Type type, int window, int x, int y, int button, int buttons, int modifiers = 0)
{
    kirowin::WindowEvent e = event(type, window);
    e.x = x;
    e.y = y;
    e.button = button;
    e.buttons = buttons;
    e.modifiers = modifiers;
    return e;
}
inline kirowin::WindowEvent press(int window, int x, int y, int button = 1, int modifiers = 0)
{
    return mouse(Type::button_down, window, x, y, button, button, modifiers);
}
inline kirowin::WindowEvent release(int window, int x, int y, int button = 1, int modifiers = 0)
{
    return mouse(Type::button_up, window, x, y, button, 0, modifiers);
}
inline kirowin::WindowEvent mouse_move(int window, int x, int y, int buttons = 0)
{
    return mouse(Type::mouse_move, window, x, y, 0, buttons);
}
inline kirowin::WindowEvent key(int window, int qt_key, std::string text = {}, int modifiers = 0)
{
    kirowin::WindowEvent e = event(Type::key, window);
    e.key = qt_key;
    e.text = std::move(text);
    e.modifiers = modifiers;
    return e;
}
inline kirowin::WindowEvent resize(int window, int width, int height)
{
    kirowin::WindowEvent e = event(Type::resize, window);
    e.width = width;
    e.height = height;
    return e;
}

}  // namespace wintest
