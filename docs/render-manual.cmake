# Script mode: turns the manual (MANUAL, Markdown) into one self-contained
# HTML page (OUT) with cmark-gfm (CMARK), which handles the tables.
execute_process(
  COMMAND ${CMARK} --extension table --extension autolink --to html ${MANUAL}
  OUTPUT_VARIABLE body
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark-gfm could not render ${MANUAL}")
endif()

# cmark-gfm gives headings no ids; add the ones the contents list links to.
string(REGEX MATCHALL "<h[1-6]>[^<]*</h[1-6]>" headings "${body}")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "^<(h[1-6])>([^<]*)</h[1-6]>$" "\\1" tag "${heading}")
  string(REGEX REPLACE "^<h[1-6]>([^<]*)</h[1-6]>$" "\\1" title "${heading}")
  string(TOLOWER "${title}" slug)
  string(REGEX REPLACE "[^a-z0-9 -]" "" slug "${slug}")
  string(REPLACE " " "-" slug "${slug}")
  string(REPLACE "${heading}" "<${tag} id=\"${slug}\">${title}</${tag}>" body "${body}")
endforeach()

file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>Tallyhash manual</title>
<style>
  :root { color-scheme: light dark; }
  body { font-family: sans-serif; line-height: 1.5; max-width: 50em; margin: 2em auto; padding: 0 1em; }
  table { border-collapse: collapse; margin: 1em 0; }
  th, td { border: 1px solid #8888; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
  th { background: #8882; }
  code { background: #8882; padding: 0 0.2em; border-radius: 3px; }
  h1, h2 { border-bottom: 1px solid #8886; padding-bottom: 0.2em; }
</style>
</head>
<body>
${body}</body>
</html>
")
