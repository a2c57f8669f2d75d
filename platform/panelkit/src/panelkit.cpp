// Screen run-time library.
