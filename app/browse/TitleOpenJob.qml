import Pelmox

// One opening of a title (TitleOpening creates it; a singleton cannot name the type itself).
TitleOpener {
}
