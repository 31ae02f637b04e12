#pragma once

class QString;
class frmThumbs;

namespace ThumbsCommand {

// Opens the one photo explorer as a child of the main window, or brings it
// to the front with its state.
frmThumbs *show();

// Opens the photo explorer, or brings it to the front, on the given folder
// instead of the one it showed last.
frmThumbs *showFolder(const QString &folder);

} // namespace ThumbsCommand
