#pragma once

class QApplication;

namespace zembro::ui {

// The application's look: the Fusion style, which honours the windows'
// colours on every desktop, with a focus mark that shows from the start, and
// the font names of the layout mapped to installed fonts.
void PrepareApplication(QApplication& app);

}  // namespace zembro::ui
