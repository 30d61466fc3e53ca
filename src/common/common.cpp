// The primitives shared by both programs (screen, keyboard, dates, files, viewers).
