// Functions of emscripten's JavaScript library that SDL2's audio calls by name and the linker
// cannot see it needs: the audio context resumed at the first tap, and calls through the
// function table. main_loop_web.cpp refers to grimpaw_keep_audio, which brings them in.
mergeInto(LibraryManager.library, {
    grimpaw_keep_audio__deps: ["$autoResumeAudioContext", "$dynCall"],
    grimpaw_keep_audio: function () {},
});
