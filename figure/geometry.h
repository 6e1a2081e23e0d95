// The figure's geometry: points on circles about the centre of the main
// window, and lines to them on its canvas. The centre is half the window's
// outer size, read afresh at every call; angles are degrees, clockwise on the
// screen from the right, used as they are (never reduced to 0..360).
#pragma once

// Moves the pen to the centre of Form1; draws nothing.
void MoveToCentre();

// Draws a line from the pen to the point at `radius` and `angle` (degrees)
// about the centre; that point becomes the pen's position.
void LineToPolar(double radius, double angle);

// A spoke from the pen to the corner at `angle`, then the five sides of the
// regular pentagon inscribed in the circle of `radius`, ending on that corner.
void DrawPentagon(double radius, double angle);
