#pragma once
// The event handler types that stored descriptions bind by name.
#include <cstdint>
#include <functional>
#include <variant>

class TComponent;

// Shift keys and mouse buttons held during a mouse event.
enum TShiftFlag : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = uint8_t;

// What happens to a form that is being closed.
enum class TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };

using TNotifyEvent = std::function<void(TComponent* Sender)>;
using TMouseMoveEvent = std::function<void(TComponent* Sender, TShiftState Shift, int X, int Y)>;
using TCloseEvent = std::function<void(TComponent* Sender, TCloseAction& Action)>;

// A form's published method, in one of the shapes above.
using TMethod = std::variant<TNotifyEvent, TMouseMoveEvent, TCloseEvent>;
