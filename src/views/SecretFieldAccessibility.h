#pragma once

// Qt 6.4's line edit announces each typed character to assistive technologies (a screen reader speaks
// it) even when the field hides what is typed. From this call on, such announcements of a field that
// hides its input carry only masking characters, as the field shows. Called once, after the application
// is made.
void keepSecretFieldsMasked();
