#pragma once
// The keyboard order of a form's controls, from their stored TabOrder.
class TForm;

// Chains the controls that have a tab order, lowest first, and puts the
// focus on the first one the keyboard can use (a progress bar is passed
// over), where the window opens with it.
void ApplyTabOrder(TForm& form);
