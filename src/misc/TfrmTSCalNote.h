#pragma once
// The calculation-note window "計算說明": a plain window showing one picture,
// the formulas the profit-and-loss grids refer their users to, shipped as
// ini/calnote.png. Without the file it is an empty window. Not modal; one
// at a time; closing frees it.
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"

class TfrmTSCalNote : public TForm {
    VCL_CLASS(TfrmTSCalNote, TForm)
public:
    explicit TfrmTSCalNote(TComponent* owner);
    ~TfrmTSCalNote() override;

    // Whether the picture file was found and read.
    bool has_picture() const { return loaded; }

    TImage* Image1;

private:
    bool loaded = false;
};

// The open window, null when none is.
extern TfrmTSCalNote* frmTSCalNote;
