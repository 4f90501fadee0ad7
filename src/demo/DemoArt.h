#pragma once
// The demo's own small pictures, drawn with the canvas: the link bullets and
// the payment pictures of the ordering pages.

class TComponent;

// Gives every image of the form whose name marks it as a bullet or a payment
// picture its drawing.
void PaintDemoArt(TComponent* form);
