#pragma once
// The event handler types that stored descriptions bind by name.
#include <cstdint>
#include <functional>

#include "component/LoadContext.h"

class TComponent;

// Shift keys and mouse buttons held during a mouse event.
enum TShiftFlag : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = uint8_t;

// What happens to a form that is being closed.
enum class TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };

using TNotifyEvent = std::function<void(TComponent* Sender)>;
using TMouseMoveEvent = std::function<void(TComponent* Sender, TShiftState Shift, int X, int Y)>;
using TCloseEvent = std::function<void(TComponent* Sender, TCloseAction& Action)>;

// An event as a control holds it: the handler, and the name of the form's
// published method it was bound to (stored with the control; a handler set
// in code has none and is not stored).
template <class F>
using TEvent = component::BoundMethod<F>;
