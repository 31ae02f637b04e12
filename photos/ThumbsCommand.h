#pragma once

class frmThumbs;

namespace ThumbsCommand {

// Opens the one photo explorer as a child of the main window, or brings it
// to the front with its state.
frmThumbs *show();

} // namespace ThumbsCommand
