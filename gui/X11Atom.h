#pragma once
// An X atom by its name, interned on the program's own X connection; none
// when the server does not answer.
#include <xcb/xcb.h>

xcb_atom_t X11Atom(xcb_connection_t* connection, const char* name);
