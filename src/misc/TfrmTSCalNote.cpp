/*
 * Shows one picture from disk in a window that takes the picture's size and frees itself on
 * closing. The constructor fills it and the destructor clears the global pointer to it.
 */
#include "misc/TfrmTSCalNote.h"

#include "platform/Files.h"

TfrmTSCalNote* frmTSCalNote = nullptr;

TfrmTSCalNote::TfrmTSCalNote(TComponent* owner) : TForm(owner) {
    setName("frmTSCalNote");
    setCaption("計算說明");
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setClientWidth(520);
    setClientHeight(360);
    Image1 = new TImage(this);
    Image1->setName("Image1");
    Image1->setParent(this);
    Image1->setAlign(alClient);
    const std::string path = platform::path_under_base("ini/calnote.png");
    if (FileExists(path)) {
        try {
            Image1->Picture()->LoadFromFile(path);
            // Reached only when the load did not throw; after a failure the 520 by 360 size stays.
            loaded = true;
            setClientWidth(Image1->Picture()->Width());
            setClientHeight(Image1->Picture()->Height());
        } catch (const std::exception&) {
            // A damaged picture leaves the window empty.
            loaded = false;
        }
    }
    OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
}

TfrmTSCalNote::~TfrmTSCalNote() {
    // Only the window the global points to clears it, so destroying another instance leaves the
    // pointer intact.
    if (frmTSCalNote == this) frmTSCalNote = nullptr;
}
