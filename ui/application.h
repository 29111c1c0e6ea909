#pragma once

class QApplication;

namespace zembro::ui {

// The application's look: the Fusion style, which honours the windows'
// colours on every desktop, and the font names of the layout mapped to
// installed fonts.
void PrepareApplication(QApplication& app);

}  // namespace zembro::ui
