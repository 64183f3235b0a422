#include "FaceplateDrawing.h"

#include "FaceplateLayout.h"
#include "FaceplateParts.h"

juce::Image renderFaceplate()
{
    ArtCanvas canvas (FaceLayout::width, FaceLayout::height, FaceLayout::pixelsPerUnit);

    FaceParts::panel (canvas);
    FaceParts::vents (canvas);
    FaceParts::rackHandles (canvas);
    FaceParts::meterWindows (canvas);
    FaceParts::cassetteWindow (canvas);
    FaceParts::tapeSelector (canvas);
    FaceParts::knobSeats (canvas);
    FaceParts::lamp (canvas);
    FaceParts::legends (canvas);
    FaceParts::namePlate (canvas);

    return canvas.image;
}
